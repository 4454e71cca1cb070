#include "drills/race_session.h"

#include <chrono>
#include <cmath>
#include <variant>

#include "console/console.h"
#include "console/palette.h"
#include "console/random.h"
#include "console/signals.h"
#include "drills/best_scores_file.h"
#include "drills/call_entry.h"
#include "drills/ending.h"
#include "drills/instant.h"
#include "drills/key_watch.h"
#include "drills/race_screen.h"
#include "material/callsigns.h"
#include "material/words.h"
#include "morse/sender.h"
#include "shell/error_handler.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/traps.h"

namespace drills {

namespace {

using namespace console;

// A moment between one call's score and the next call, to see the score.
constexpr auto BetweenCalls = std::chrono::milliseconds(1000);
constexpr std::string_view LettersAndFigures = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::uint32_t SeedFromTheClock() {
    return static_cast<std::uint32_t>(std::lround(SecondsSinceMidnight() * 100.0));
}

// The calls of a race, or its words: every call shape, every word of the list.
class RaceMaterial {
public:
    RaceMaterial(RaceKind kind, std::uint32_t seed) {
        m_random.SeedWith(seed);
        if (kind == RaceKind::Calls) {
            m_drawer.emplace<material::CallsignDrawer>();
        } else {
            m_drawer.emplace<material::WordDrawer>(LettersAndFigures);
        }
    }

    std::string Next() {
        if (auto* calls = std::get_if<material::CallsignDrawer>(&m_drawer)) {
            return calls->Draw(m_random);
        }
        return std::string(std::get<material::WordDrawer>(m_drawer).Draw(m_random));
    }

private:
    console::Random m_random;
    std::variant<std::monostate, material::CallsignDrawer, material::WordDrawer> m_drawer;
};

// The race under way, from its first screen to the best scores it leaves.
class LiveRace {
public:
    explicit LiveRace(const RaceRequest& request)
        : m_request(request),
          m_race(request.StartSpeed, request.Calls),
          m_material(request.Kind, request.Seed ? *request.Seed : SeedFromTheClock()) {
        if (request.StateFolder.empty()) return;
        ReadBest read = ReadBestScores(BestScoresFile(request.StateFolder));
        m_best = std::move(read.Scores);
        m_readProblem = std::move(read.Problem);
    }

    // The calls, until they are all answered or F9 ends the race.
    void Run() {
        SetColours(LightCyan, Blue);
        shell::DrawFrame();
        WriteRaceScreen(m_request.Kind);
        WriteRaceStatus(m_request.Kind, m_race);
        WriteRaceNote("Press any key to start...", true);
        shell::GetKey(shell::AnyKey);
        for (int call = 0; call < m_race.Calls(); ++call) RunCall();
        WriteRaceNote("Press any key for the results...", false);
        shell::GetKey(shell::AnyKey);
    }

    // Enters a whole race among the best and writes them; the reason when they could not be
    // kept. A race ended early is not one to compare, and leaves them as they were.
    std::string Keep() {
        if (m_kept || !m_race.Finished()) return {};
        m_kept = true;
        if (m_request.StateFolder.empty()) return WriteBestScores({}, m_best);
        // A table that could not be read is not written over: the scores in it would be lost.
        if (!m_readProblem.empty()) return m_readProblem;
        m_place = m_best.Enter(m_request.Kind, {m_race.Score(), m_request.StartedAt});
        return WriteBestScores(m_request.StateFolder, m_best);
    }

    RaceSummary Summary(std::string problem) const {
        return {m_request.Kind, m_race, m_best.Of(m_request.Kind), m_place, std::move(problem)};
    }

    void AddNotes(Ending& ending, const std::string& problem) const {
        if (!m_readProblem.empty() && problem.empty()) {
            ending.Add(0, "vekmc1: the best scores could not be read: " + m_readProblem);
        }
        if (const int lines = m_best.UnreadableLines(); lines > 0) {
            ending.Add(0, "vekmc1: " + std::to_string(lines) +
                              (lines == 1 ? " line of " : " lines of ") +
                              BestScoresFile(m_request.StateFolder).string() +
                              (lines == 1 ? " could not be read and was left out"
                                          : " could not be read and were left out"));
        }
        if (!problem.empty()) ending.Add(1, "vekmc1: the best scores were not kept: " + problem);
    }

private:
    void RunCall() {
        const std::string call = m_material.Next();
        WriteRaceStatus(m_request.Kind, m_race);
        CallEntry entry(RaceEntryRow, RaceEntryColumn);
        ClearRaceEntry();
        // What is typed before the call is heard answers nothing.
        RestUntil(Current().Now() + BetweenCalls);
        entry.ShowCursor();
        bool repeated = false;
        Send(call, entry);
        for (;;) {
            if (entry.TakeRepeatAsked() && !repeated) {
                repeated = true;
                WriteRaceNote("Heard again: this one earns half its points.", false);
                entry.ShowCursor();
                Send(call, entry);
                continue;
            }
            if (entry.Ended()) break;
            entry.Take(shell::GetKey(shell::AnyKey));
        }
        m_race.Answer(call, entry.Text(), repeated);
        ClearRaceNote();
        WriteRaceLog(m_race.Results());
        WriteRaceStatus(m_request.Kind, m_race);
    }

    // Once, at the speed the race has reached, the copy following the typing as it sounds.
    void Send(const std::string& call, CallEntry& entry) {
        morse::Sender sender(m_request.Sound, morse::Sender::Characters::OfTheAir, m_race.Speed());
        const TimePoint now = Current().Now();
        {
            const ScopedKeyWatch watch([&](const std::string& key, TimePoint) { entry.Take(key); });
            for (const char character : call) {
                // A copy ended while the call still sounds needs no more of it.
                if (entry.Ended()) {
                    StopSound();
                    return;
                }
                sender.Send({std::string(1, character), morse::Pause::Character});
            }
        }
        const TimePoint start =
            m_schedule.Queue(now, TicksLast(sender.TicksQueued(), m_request.Sound));
        MarkSoundEnd(start + TicksLast(sender.LastToneEnd(), m_request.Sound));
    }

    const RaceRequest& m_request;
    SoundSchedule m_schedule;
    Race m_race;
    RaceMaterial m_material;
    BestScores m_best;
    std::string m_readProblem;
    std::optional<std::size_t> m_place;
    bool m_kept = false;
};

}  // namespace

void RunRace(const RaceRequest& request) {
    shell::InstallTraps();
    LiveRace race(request);
    Ending ending;
    try {
        shell::RunHandlingErrors([&] { race.Run(); });
    } catch (const shell::ProgramExit& exit) {
        // F10 or a fatal error: a race cut short leaves the best scores as they were.
        ending.Add(exit.Status, exit.Report);
        throw shell::ProgramExit{ending.Status, ending.Report};
    }
    const std::string problem = race.Keep();
    race.AddNotes(ending, problem);
    try {
        shell::RunHandlingErrors([&] {
            ShowRaceResults(race.Summary(problem));
            shell::GetKey(shell::AnyKey);
        });
    } catch (const shell::ProgramExit& exit) {
        ending.Add(exit.Status, exit.Report);
    }
    shell::QuitProgram(ending.Status, ending.Report);
}

}  // namespace drills
