#include "drills/instant_session.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/palette.h"
#include "console/signals.h"
#include "drills/ending.h"
#include "drills/instant_record.h"
#include "drills/instant_screen.h"
#include "drills/key_watch.h"
#include "morse/sender.h"
#include "practice/koch.h"
#include "practice/progress_file.h"
#include "shell/error_handler.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace drills {

namespace {

using namespace console;

// A moment between one answer and the next character, to see the answer.
constexpr auto BetweenCharacters = std::chrono::milliseconds(1000);

std::uint32_t SeedFromTheClock() {
    return static_cast<std::uint32_t>(std::lround(SecondsSinceMidnight() * 100.0));
}

// A key that answers: any printable one but the blank. Enter, Backspace and the like do not.
bool Answers(const std::string& key) { return key.size() == 1 && key[0] > ' ' && key[0] < 127; }

// The drill under way, from its first screen to the line it leaves in the progress file.
class LiveInstant {
public:
    explicit LiveInstant(const InstantRequest& request)
        : m_request(request), m_file(practice::ProgressFile(request.ProgressFolder)) {
        InstantHistory earlier;
        const practice::ReadProgress read =
            practice::ReadProgressFile(m_file, [&](std::string_view line) {
                if (auto record = ParseInstantRecord(line)) earlier.Add(std::move(*record));
            });
        m_readProblem = read.Problem;
        m_unreadableLines = read.Kept.UnreadableLines();
        m_drill = request.Set.empty()
                      ? practice::LessonDrill(request.Lesson.value_or(read.Kept.LessonReached()))
                      : practice::SetDrill(request.Set);
        // A seed is for repeating a drill: it draws as if there were no earlier session.
        if (!request.Seed) {
            for (const char character : m_drill.Characters) {
                const auto found = earlier.LatestMedians().find(character);
                if (found != earlier.LatestMedians().end()) {
                    m_times.AddEarlier(character, Milliseconds(found->second));
                }
            }
        }
        m_drawer.emplace(m_drill.Characters, request.Seed ? *request.Seed : SeedFromTheClock());
    }

    // The characters, until they are all answered or F9 ends the drill.
    void Run() {
        SetColours(LightCyan, Blue);
        shell::DrawFrame();
        WriteInstantScreen(m_drill);
        WriteStatus();
        WriteInstantNote("Press any key to start...", true);
        shell::GetKey(shell::AnyKey);
        WriteInstantNote("", false);
        while (static_cast<int>(m_answers.size()) < m_request.Characters) RunCharacter();
        WriteInstantNote("Press any key for the results...", false);
        shell::GetKey(shell::AnyKey);
    }

    // Appends the characters answered to the progress file; the reason when they could not be
    // kept. A drill with none answered leaves nothing to keep.
    std::string Keep() {
        if (m_kept || m_times.Sent() == 0) return {};
        m_kept = true;
        return practice::AppendProgressLine(m_request.ProgressFolder,
                                            FormatInstantRecord(Record()));
    }

    InstantSummary Summary(std::string problem) const {
        return {m_drill,
                static_cast<int>(m_answers.size()),
                m_request.Characters,
                console::CharacterSpeed(m_request.Sound),
                m_request.Sound.Timing == console::Timing::Standard,
                m_times,
                std::move(problem)};
    }

    // What to say after the drill, with why it was not kept, as copy practice says it.
    void AddNotes(Ending& ending, const std::string& problem) const {
        if (!m_readProblem.empty() && problem.empty()) {
            ending.Add(0, "vekmc1: the progress so far could not be read: " + m_readProblem);
        }
        if (m_unreadableLines > 0) {
            ending.Add(0, "vekmc1: " + practice::UnreadableNote(m_file, m_unreadableLines));
        }
        if (!problem.empty()) ending.Add(1, "vekmc1: the progress was not kept: " + problem);
    }

private:
    void WriteStatus() const {
        WriteInstantStatus(std::min(static_cast<int>(m_answers.size()) + 1, m_request.Characters),
                           m_request.Characters, console::CharacterSpeed(m_request.Sound), m_times);
    }

    // One character: a rest in which keys answer nothing, the character, then its key. A miss
    // sends it again at once, the right answer on the screen.
    void RunCharacter() {
        const char sent = m_drawer->Draw(m_times);
        WriteStatus();
        RestUntil(std::max(Current().Now(), m_schedule.End()) + BetweenCharacters);
        const TimePoint soundEnd = Send(sent);
        MarkSoundEnd(soundEnd);
        const TimedKey key = AnswerBefore(soundEnd + AnswerWindow);
        InstantAnswer answer{sent, key.Key.empty() ? '\0' : shell::UpperCase(key.Key)[0], {}};
        if (answer.Typed == sent) {
            answer.Time = ReactionTime(soundEnd, key.At);
            m_times.AddRight(sent, *answer.Time);
        } else {
            m_times.AddMiss(sent);
        }
        m_answers.push_back(answer);
        WriteInstantAnswer(answer);
        WriteInstantLog(m_answers);
        WriteStatus();
        if (!answer.Time) MarkSoundEnd(Send(sent));
    }

    // The first key that answers, and when it was taken in; none once the deadline passes.
    static TimedKey AnswerBefore(TimePoint deadline) {
        for (;;) {
            TimedKey key = KeyBefore(deadline);
            if (key.Key.empty() || Answers(key.Key)) return key;
        }
    }

    // Queues the character's code; gives where its last tone ends, on the clock the keys are
    // taken in by. The sender counts from its first note, which starts at once when the queue
    // is dry and otherwise behind what is still queued.
    TimePoint Send(char character) {
        morse::Sender sender(m_request.Sound, morse::Sender::Characters::OfTheAir);
        const TimePoint now = Current().Now();
        std::string text(1, character);
        sender.SendCode(text, 1.0f);
        const TimePoint start =
            m_schedule.Queue(now, TicksLast(sender.TicksQueued(), m_request.Sound));
        return start + TicksLast(sender.LastToneEnd(), m_request.Sound);
    }

    InstantRecord Record() const {
        InstantRecord record;
        record.StartedAt = m_request.StartedAt;
        record.Lesson = m_drill.Lesson;
        record.Set = m_drill.Lesson == 0 ? m_drill.Characters : std::string();
        record.Timing =
            m_request.Sound.Timing == console::Timing::Standard ? "standard" : "program";
        record.WordsPerMinute = console::CharacterSpeed(m_request.Sound);
        record.Sent = m_times.Sent();
        record.Right = m_times.Right();
        record.MedianMilliseconds = m_times.SessionMedian().value_or(Milliseconds(0)).count();
        for (const char character : m_times.CharactersSent()) {
            record.Characters.push_back({character, m_times.Sent(character),
                                         m_times.Right(character),
                                         m_times.SessionMedian(character)->count()});
        }
        return record;
    }

    const InstantRequest& m_request;
    std::filesystem::path m_file;
    std::string m_readProblem;
    int m_unreadableLines = 0;
    practice::Drill m_drill;
    ReactionTimes m_times;
    std::optional<CharacterDrawer> m_drawer;
    SoundSchedule m_schedule;
    std::vector<InstantAnswer> m_answers;
    bool m_kept = false;
};

}  // namespace

void RunInstant(const InstantRequest& request) {
    shell::InstallTraps();
    LiveInstant drill(request);
    Ending ending;
    try {
        shell::RunHandlingErrors([&] { drill.Run(); });
    } catch (const shell::ProgramExit& exit) {
        // F10 or a fatal error: the characters answered are kept, and the program goes on
        // ending.
        ending.Add(exit.Status, exit.Report);
        drill.AddNotes(ending, drill.Keep());
        throw shell::ProgramExit{ending.Status, ending.Report};
    } catch (const console::Interrupted&) {
        drill.Keep();
        throw;
    }
    const std::string problem = drill.Keep();
    drill.AddNotes(ending, problem);
    try {
        shell::RunHandlingErrors([&] {
            ShowInstantResults(drill.Summary(problem));
            shell::GetKey(shell::AnyKey);
        });
    } catch (const shell::ProgramExit& exit) {
        ending.Add(exit.Status, exit.Report);
    }
    shell::QuitProgram(ending.Status, ending.Report);
}

}  // namespace drills
