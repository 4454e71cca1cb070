#include "practice/session.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "console/signals.h"
#include "morse/sender.h"
#include "practice/answer.h"
#include "practice/draw.h"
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
// The groups go in bands of three rows: the group as sent, the answer under it, a blank row.
constexpr int FirstBandRow = 6;
constexpr int BandHeight = 3;
constexpr int Bands = 6;
constexpr int FirstColumn = 3;
constexpr int LastColumn = 78;
constexpr int PromptRow = 23;  // under the last band
constexpr int KeyRow = 24;

// Each group's cell is wide enough for its answer lined up with extras and misses apart.
struct Layout {
    explicit Layout(int groupSize)
        : Width(2 * groupSize + 2),
          PerBand(std::max(1, (LastColumn - FirstColumn + 1) / Width)),
          PerPage(PerBand * Bands) {}

    int SentRow(int group) const { return FirstBandRow + (group % PerPage) / PerBand * BandHeight; }
    int AnswerRow(int group) const { return SentRow(group) + 1; }
    int Column(int group) const { return FirstColumn + (group % PerPage) % PerBand * Width; }
    bool StartsPage(int group) const { return group > 0 && group % PerPage == 0; }

    int Width;
    int PerBand;
    int PerPage;
};

const ClockTick Slice(1.0f);

// Queued a tick at a time, so that the program never blocks on the queue for longer than a
// tick: keys are echoed and F9 is acted on within it. The slices add up exactly to the gap,
// so what is heard is the one silence it stands for.
void QueueSilence(ClockTick gap) {
    while (gap > Slice) {
        PlayNote(0, Slice);
        gap -= Slice;
    }
    PlayNote(0, gap);
}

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

class Session {
public:
    explicit Session(const PracticeRequest& request)
        : m_request(request),
          m_file(ProgressFile(request.ProgressFolder)),
          m_layout(request.GroupSize) {
        const ReadProgress read = ReadProgressFile(m_file);
        m_history = read.Sessions;
        m_readProblem = read.Problem;
        m_drill = request.Set.empty()
                      ? LessonDrill(request.Lesson.value_or(LessonReached(m_history)))
                      : SetDrill(request.Set);
    }

    // The groups, until they are all done or F9 ends them.
    void Run() {
        SetColours(LightCyan, Blue);
        shell::SetCharacterSpacing(m_request.Spacing);
        shell::SetGroupSpacing(m_request.GroupSpacing);
        GroupDrawer drawer(DrawWeights(m_drill.Characters, m_drill.Newest, m_history),
                           m_request.Seed ? *m_request.Seed : SeedFromTheClock());
        shell::DrawFrame();
        MoveCursor(2, 22);
        WriteLine("Copy Practice");
        WriteDrillLine(3, m_drill);
        WriteKeyLine();
        if (m_drill.Characters.size() == 1) {
            MoveCursor(FirstBandRow + 1, FirstColumn);
            WriteText("Only " + m_drill.Characters + " is practised, so every group is " +
                      std::string(m_request.GroupSize, m_drill.Characters[0]) + ".");
        }
        MoveCursor(FirstBandRow, FirstColumn, 1);
        WriteText("Press any key to start...");
        shell::GetKey(shell::AnyKey);
        ClearBands();
        m_start = Current().Now();
        for (int group = 0; group < m_request.Groups; ++group)
            RunGroup(group, drawer.Draw(m_request.GroupSize));
        // The last group's check stays until the learner has seen it.
        MoveCursor(PromptRow, 2, 0);
        WriteText("Press any key for the results...");
        shell::GetKey(shell::AnyKey);
    }

    // Appends the finished groups to the progress file; the reason when they could not be
    // kept. A session with no finished group leaves nothing to keep.
    std::string Keep() {
        if (m_kept || m_finished == 0) return {};
        m_kept = true;
        SessionRecord record;
        record.StartedAt = m_request.StartedAt;
        record.Lesson = m_drill.Lesson;
        record.Set = m_drill.Lesson == 0 ? m_drill.Characters : std::string();
        record.Seconds = std::chrono::duration<double>(Current().Now() - m_start).count();
        record.WordsPerMinute = WordsPerMinute();
        record.Score = m_tally;
        return AppendProgressLine(m_request.ProgressFolder, FormatRecord(record));
    }

    Results Summary(std::string problem) const {
        return {m_drill, m_finished,       m_request.Groups,
                m_tally, WordsPerMinute(), std::move(problem)};
    }

    // What to say after the session, with why it was not kept: a file that could not be
    // read is not worth a line of its own when it could not be written either.
    void AddNotes(Ending& ending, const std::string& problem) const {
        if (!m_readProblem.empty() && problem.empty()) {
            ending.Add(0, "vekmc1: the progress so far could not be read: " + m_readProblem);
        }
        if (m_history.UnreadableLines > 0) {
            ending.Add(0, "vekmc1: " + UnreadableNote(m_file, m_history.UnreadableLines));
        }
        if (!problem.empty()) ending.Add(1, "vekmc1: the progress was not kept: " + problem);
    }

private:
    void RunGroup(int group, const std::string& sent) {
        const shell::Settings& settings = shell::CurrentSettings();
        if (m_layout.StartsPage(group)) ClearBands();
        MoveCursor(CountRow, 2);
        WriteText("Group " + std::to_string(group + 1) + " of " + std::to_string(m_request.Groups) +
                  "   ");
        const int row = m_layout.AnswerRow(group);
        const int column = m_layout.Column(group);
        MoveCursor(row, column, 0);
        const TimePoint start = Current().Now();
        QueueSilence(settings.GroupGap);
        // What was typed before the group began answers nothing; the cursor shows that the
        // answer is taken from now on.
        DiscardTypedKeys();
        MoveCursor(row, column, 1);
        Answer answer(row, column, sent.size());
        {
            ScopedEcho echo(answer);
            for (const char character : sent) {
                std::string text(1, character);
                morse::SendMorse(text, 1.0f);
                QueueSilence(settings.CharacterGap);
            }
        }
        m_sending += Current().Now() - start;
        while (!answer.Done()) answer.Take(shell::GetKey(shell::AnyKey));
        Check(group, sent, answer.Text());
    }

    // The group shown as sent, and the answer lined up under it: what is right in the resting
    // colours, what is wrong or missing marked.
    void Check(int group, const std::string& sent, const std::string& typed) {
        const std::vector<Column> columns = Align(sent, typed);
        m_tally.Add(columns);
        ++m_finished;
        m_positions += static_cast<int>(sent.size()) + 1;
        const int row = m_layout.SentRow(group);
        const int first = m_layout.Column(group);
        MoveCursor(row + 1, first);
        WriteText(std::string(static_cast<std::size_t>(m_layout.Width - 2), ' '));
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
    // took to send: the time spent answering after a group is not counted.
    double WordsPerMinute() const {
        const double seconds = std::chrono::duration<double>(m_sending).count();
        if (m_positions == 0 || seconds <= 0) return 0;
        return m_positions / 5.0 / seconds * 60.0;
    }

    const PracticeRequest& m_request;
    std::filesystem::path m_file;
    Layout m_layout;
    History m_history;
    std::string m_readProblem;
    Drill m_drill;
    Tally m_tally;
    int m_finished = 0;
    int m_positions = 0;
    Clock::duration m_sending{};
    TimePoint m_start{};
    bool m_kept = false;
};

}  // namespace

void RunPractice(const PracticeRequest& request) {
    shell::InstallTraps();
    Session session(request);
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
