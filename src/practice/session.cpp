#include "practice/session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "console/signals.h"
#include "morse/sender.h"
#include "practice/answer.h"
#include "practice/character_weights.h"
#include "practice/progress_file.h"
#include "practice/results.h"
#include "shell/error_handler.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace practice {

namespace {

using namespace console;

constexpr int CountRow = 4;
constexpr int KeysRow = 5;  // the prosigns' keys, when the drill has any
// The groups go in bands of three rows: the group as sent, the answer under it, a blank row.
constexpr int FirstBandRow = 6;
constexpr int BandHeight = 3;
constexpr int Bands = 6;
constexpr int FirstColumn = 3;
constexpr int LastColumn = 78;
constexpr int PromptRow = 23;  // under the last band
constexpr int KeyRow = 24;
constexpr std::size_t InsideWidth = 78;  // columns 2 to 79, inside the frame

// Answers go in bands of three rows: the answer as sent, the typing under it, a blank row.
// Each takes a cell wide enough for its answer lined up with extras and misses apart, twice its
// length and a gap, left to right; a cell that does not fit, or a contact's over, begins the
// next band, and a new page follows the last band. Groups, all of one size, fall into columns.
class Layout {
public:
    struct Cell {
        int Row;  // of the answer as sent; the typing goes on the row under it
        int Column;
        int Width;
        bool StartsPage;
    };

    Cell Place(std::size_t length, bool newBand) {
        const int width = 2 * static_cast<int>(length) + 2;
        if (m_column == 0) {
            m_column = FirstColumn;
        } else if (newBand || m_column + width - 1 > LastColumn) {
            m_column = FirstColumn;
            ++m_band;
        }
        const bool startsPage = m_band == Bands;
        if (startsPage) m_band = 0;
        const Cell cell{FirstBandRow + m_band * BandHeight, m_column, width, startsPage};
        m_column += width;
        return cell;
    }

private:
    int m_band = 0;
    int m_column = 0;  // where the next cell goes; 0 before the first
};

const ClockTick Slice(1.0f);
constexpr double OneTickSeconds = std::chrono::duration<double>(ClockTick(1.0f)).count();
constexpr double DotsToAWord = 50;  // PARIS and the gap after it

void WriteKeyLine() {
    MoveCursor(KeyRow, 2);
    WriteText("Type what you hear; Enter ends an answer.");
    SetColours(Yellow, Blue);
    WriteText(" F9");
    SetColours(LightCyan, Blue);
    WriteText(" ends the session,");
    SetColours(Yellow, Blue);
    WriteText(" F10");
    SetColours(LightCyan, Blue);
    WriteText(" quits.");
}

// Once the answers are done there is nothing more to type.
void WriteClosingKeyLine(Material material) {
    MoveCursor(KeyRow, 2);
    std::string text = "The " + AnswersNoun(material) + " are done.";
    text[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[4])));
    WriteText(text);
    SetColours(Yellow, Blue);
    WriteText(" F10");
    SetColours(LightCyan, Blue);
    const std::string quits = " quits.";
    // Blanks over the rest of the hint it replaces, to the frame.
    WriteText(quits + std::string(InsideWidth - text.size() - 4 - quits.size(), ' '));
}

void ClearBands() {
    const std::string blank(LastColumn - FirstColumn + 1, ' ');
    for (int row = FirstBandRow; row < FirstBandRow + Bands * BandHeight; ++row) {
        MoveCursor(row, FirstColumn);
        WriteText(blank);
    }
}

std::uint32_t SeedFromTheClock() {
    return static_cast<std::uint32_t>(std::lround(SecondsSinceMidnight() * 100.0));
}

// Joins the ending the program was already on its way to with what the session has to add.
struct Ending {
    int Status = 0;
    std::string Report;

    void Add(int status, const std::string& line) {
        if (status != 0) Status = status;
        if (line.empty()) return;
        if (!Report.empty()) Report += '\n';
        Report += line;
    }
};

// The session under way, from its first screen to the record it leaves in the progress file.
class LiveSession {
public:
    LiveSession(const PracticeRequest& request, PreparedPractice& prepared)
        : m_request(request),
          m_file(ProgressFile(request.ProgressFolder)),
          m_prepared(prepared),
          m_sender(request.Sound, morse::Sender::Characters::OfTheAir),
          m_history(prepared.Kept),
          m_readProblem(prepared.ReadProblem),
          m_reached(prepared.Reached),
          m_drill(prepared.Practised) {
        m_sender.SliceSilences(Slice);
    }

    // The groups, until they are all done or F9 ends them.
    void Run() {
        SetColours(LightCyan, Blue);
        shell::SetCharacterSpacing(m_request.Spacing);
        shell::SetGroupSpacing(m_request.GroupSpacing);
        // A seed is for repeating a session: its groups must not hang on a history that every
        // session changes, so a seeded session draws as if there were none.
        const History none;
        MaterialSource source(
            m_prepared.Material,
            CharacterWeights(m_drill.Characters, m_drill.Newest, m_request.Seed ? none : m_history),
            m_request.GroupSize, m_request.Groups,
            m_request.Seed ? *m_request.Seed : SeedFromTheClock());
        m_total = source.Total();
        shell::DrawFrame();
        MoveCursor(2, 22);
        WriteLine("Copy Practice");
        WriteMaterialLine(3, m_drill, m_request.What, m_request.TextFile);
        MoveCursor(KeysRow, 2);
        WriteText(ProsignKeysLine(m_drill.Characters));
        if (const std::string speeds = SpeedsLine(m_request.Sound); !speeds.empty()) {
            MoveCursor(CountRow, LastColumn + 2 - static_cast<int>(speeds.size()));  // to the frame
            WriteText(speeds);
        }
        WriteKeyLine();
        WriteFewWordsNote();
        if (m_request.What == Material::Groups && m_drill.Characters.size() == 1) {
            MoveCursor(FirstBandRow + 2, FirstColumn);
            WriteText(
                "A set of one character: every group is " +
                std::string(static_cast<std::size_t>(m_request.GroupSize), m_drill.Characters[0]) +
                ".");
        }
        MoveCursor(FirstBandRow, FirstColumn, 1);
        WriteText("Press any key to start...");
        shell::GetKey(shell::AnyKey);
        DiscardTypedKeys();
        ClearBands();
        m_start = Current().Now();
        int answer = 0;
        while (const std::optional<SentAnswer> next = source.Next()) RunGroup(answer++, *next);
        m_reachedTheEnd = true;
        m_note = source.Note();
        // The last answer has the pause a next group would give it.
        if (m_open) {
            Pause();
            CloseAnswer();
        }
        // The last group's check stays until the learner has seen it.
        WriteClosingKeyLine(m_request.What);
        MoveCursor(PromptRow, 2, 0);
        WriteText("Press any key for the results...");
        shell::GetKey(shell::AnyKey);
    }

    // Appends the finished groups to the progress file; the reason when they could not be
    // kept. A session with no finished group leaves nothing to keep.
    std::string Keep() {
        CountFinishedAnswer();
        if (m_kept || m_finished == 0) return {};
        m_kept = true;
        return AppendProgressLine(m_request.ProgressFolder, FormatRecord(Record()));
    }

    Results Summary(std::string problem) const {
        return {m_drill,
                m_finished,
                m_total.value_or(0),
                m_tally,
                WordsPerMinute(),
                std::move(problem),
                LessonReachedAfter(m_reached, Record()),
                m_request.Sound,
                m_request.What,
                m_request.TextFile,
                !m_reachedTheEnd || m_finished < m_total.value_or(m_finished)};
    }

    // What to say after the session, with why it was not kept: a file that could not be
    // read is not worth a line of its own when it could not be written either.
    void AddNotes(Ending& ending, const std::string& problem) const {
        if (!m_readProblem.empty() && problem.empty()) {
            ending.Add(0, "vekmc1: the progress so far could not be read: " + m_readProblem);
        }
        if (m_history.UnreadableLines() > 0) {
            ending.Add(0, "vekmc1: " + UnreadableNote(m_file, m_history.UnreadableLines()));
        }
        if (!m_note.empty()) ending.Add(0, "vekmc1: " + m_request.TextFile + ": " + m_note);
        if (!problem.empty()) ending.Add(1, "vekmc1: the progress was not kept: " + problem);
    }

private:
    SessionRecord Record() const {
        SessionRecord record;
        record.StartedAt = m_request.StartedAt;
        record.Sent = m_request.What;
        record.Lesson = m_drill.Lesson;
        record.Set = m_drill.Lesson == 0 && !m_request.Set.empty() ? m_drill.Characters : "";
        record.Seconds = std::chrono::duration<double>(Current().Now() - m_start).count();
        record.WordsPerMinute = WordsPerMinute();
        record.Score = m_tally;
        record.Timing = m_request.Sound.Timing;
        record.CharacterSpeed = console::CharacterSpeed(m_request.Sound);
        record.EffectiveSpeed = m_request.Sound.EffectiveSpeed;
        return record;
    }

    // The answer still taking keys: the one the last group sent, until Enter ends it or the
    // next group begins, and then that group's.
    struct OpenAnswer {
        int Group;
        std::string Sent;
        Layout::Cell Place;
        Answer Typed;
        bool SentWhole = false;
    };

    // An answer is ended by Enter, or by the start of the next group after its pause: the next
    // group is sent once the answer holds as many characters as the group, and in the pause
    // before it the answer still takes what is typed, an extra character or a correction.
    // Keys typed after Enter wait for the next answer, so no key belongs to none.
    void RunGroup(int group, const SentAnswer& next) {
        const std::string& sent = next.Sent;
        MoveCursor(CountRow, 2);
        WriteText(AnswerNoun(m_request.What) + " " + std::to_string(group + 1) +
                  (m_total ? " of " + std::to_string(*m_total) : std::string()) + "   ");
        if (!m_open) Open(group, next);
        Pause();
        if (m_open->Group != group) {
            CloseAnswer();
            Open(group, next);
        }
        Answer& answer = m_open->Typed;
        answer.ShowCursor();
        {
            ScopedEcho echo(answer);
            for (const char character : sent) {
                std::string text(1, character);
                m_sender.SendCode(text, 1.0f);
                m_sender.SendPause(morse::Pause::Character);
            }
        }
        m_open->SentWhole = true;
        while (!answer.Ended() && !answer.Full()) answer.Take(shell::GetKey(shell::AnyKey));
        if (answer.Ended()) CloseAnswer();
    }

    void Open(int group, const SentAnswer& next) {
        const Layout::Cell place = m_layout.Place(next.Sent.size(), next.StartsOver);
        if (place.StartsPage) ClearBands();
        m_open.emplace(OpenAnswer{group, next.Sent, place,
                                  Answer(place.Row + 1, place.Column, next.Sent.size())});
    }

    // An early lesson makes few words of the list: they are practised, and the start screen
    // names them, so that their coming round again and again is no surprise.
    void WriteFewWordsNote() const {
        const std::vector<std::string> words = m_prepared.Material.FewWordsMade();
        if (words.empty()) return;
        std::string note = words.size() == 1 ? "Only one word can be made of these characters:"
                                             : "Only " + std::to_string(words.size()) +
                                                   " words can be made of these characters:";
        for (const std::string& word : words) note += " " + word;
        MoveCursor(FirstBandRow + 2, FirstColumn);
        WriteText(note.substr(0, LastColumn - FirstColumn + 1));
    }

    // The group gap, in which the open answer takes the keys typed.
    void Pause() {
        m_open->Typed.ShowCursor();
        ScopedEcho echo(m_open->Typed);
        m_sender.SendPause(morse::Pause::Group);
    }

    void CloseAnswer() {
        Show(m_open->Place, Score(m_open->Sent, m_open->Typed.Text()));
        m_open.reset();
    }

    // F9, F10 or a signal in the pause after a group: its answer is as finished as it would
    // have been a moment later, so it counts.
    void CountFinishedAnswer() {
        if (m_open && m_open->SentWhole && (m_open->Typed.Ended() || m_open->Typed.Full())) {
            Score(m_open->Sent, m_open->Typed.Text());
        }
        m_open.reset();
    }

    std::vector<Column> Score(const std::string& sent, const std::string& typed) {
        std::vector<Column> columns = Align(sent, typed);
        m_tally.Add(columns);
        ++m_finished;
        m_positions += static_cast<int>(sent.size()) + 1;
        m_sendingTicks += SendingLength(sent);
        return columns;
    }

    // What a group takes to send, in ticks: the pause before it, then each character's code and
    // the pause after it.
    double SendingLength(const std::string& sent) const {
        double length = m_sender.PauseLength(morse::Pause::Group);
        for (const char character : sent) {
            length +=
                m_sender.CodeLength(character) + m_sender.PauseLength(morse::Pause::Character);
        }
        return length;
    }

    // The group shown as sent, and the answer lined up under it: what is right in the resting
    // colours, what is wrong or missing marked.
    void Show(const Layout::Cell& place, const std::vector<Column>& columns) {
        const int row = place.Row;
        const int first = place.Column;
        MoveCursor(row + 1, first);
        WriteText(std::string(static_cast<std::size_t>(place.Width - 2), ' '));
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const Column& column = columns[k];
            const int at = first + static_cast<int>(k);
            MoveCursor(row, at);
            WriteText(column.How == Mark::Extra ? " " : std::string(1, column.Sent));
            if (column.How != Mark::Right) SetColours(Yellow, Red);
            MoveCursor(row + 1, at);
            WriteText(column.How == Mark::Missed ? shell::Character(glyph::CentredDot)
                                                 : std::string(1, column.Typed));
            SetColours(LightCyan, Blue);
        }
    }

    // Five positions to a word, the blank between groups counted, over the time the groups
    // answered took to send (the time spent answering after a group is not counted), and never
    // more words than the character speed gives: one to each 50 dot lengths, as in PARIS.
    // The time is the sound's own, the ticks sent at the tick's length, so that neither how far
    // the program runs ahead of the sound nor a busy machine moves it.
    double WordsPerMinute() const {
        const double seconds =
            m_sendingTicks * console::TickSeconds(m_request.Sound).value_or(OneTickSeconds);
        if (m_positions == 0 || seconds <= 0) return 0;
        const double words = std::min(m_positions / 5.0, m_sendingTicks / DotsToAWord);
        return words / seconds * 60.0;
    }

    const PracticeRequest& m_request;
    std::filesystem::path m_file;
    PreparedPractice& m_prepared;
    Layout m_layout;
    morse::Sender m_sender;
    History m_history;
    std::string m_readProblem;
    int m_reached = FirstLesson;
    Drill m_drill;
    Tally m_tally;
    std::optional<OpenAnswer> m_open;
    int m_finished = 0;
    int m_positions = 0;
    double m_sendingTicks = 0;  // of the groups answered, their gaps before them included
    TimePoint m_start{};
    bool m_kept = false;
    std::optional<int> m_total;  // the answers the session has, when known
    bool m_reachedTheEnd = false;
    std::string m_note;  // what a text left out
};

}  // namespace

PreparedPractice PreparePractice(const PracticeRequest& request) {
    ReadProgress read = ReadProgressFile(ProgressFile(request.ProgressFolder));
    const int reached = LessonReached(read.Kept);
    const Drill drill = MaterialDrill(request.What, request.Lesson, reached, request.Set);
    return {std::move(read.Kept), read.Problem, reached, drill,
            PreparedMaterial(request.What, drill, request.TextFile)};
}

void RunPractice(const PracticeRequest& request) {
    PreparedPractice prepared = PreparePractice(request);
    RunPractice(request, prepared);
}

void RunPractice(const PracticeRequest& request, PreparedPractice& prepared) {
    shell::InstallTraps();
    LiveSession session(request, prepared);
    Ending ending;
    try {
        shell::RunHandlingErrors([&] { session.Run(); });
    } catch (const shell::ProgramExit& exit) {
        // F10 or a fatal error: the finished groups are kept, and the program goes on ending.
        ending.Add(exit.Status, exit.Report);
        session.AddNotes(ending, session.Keep());
        throw shell::ProgramExit{ending.Status, ending.Report};
    } catch (const console::Interrupted&) {
        session.Keep();
        throw;
    }
    const std::string problem = session.Keep();
    session.AddNotes(ending, problem);
    try {
        shell::RunHandlingErrors([&] {
            ShowResults(session.Summary(problem));
            shell::GetKey(shell::AnyKey);
        });
    } catch (const shell::ProgramExit& exit) {
        ending.Add(exit.Status, exit.Report);
    }
    shell::QuitProgram(ending.Status, ending.Report);
}

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0)
        return "0000-00-00T00:00:00";
    return text;
}

}  // namespace practice
