#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/tone_segments.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

enum class Place { Menu, FieldEntry, Transmission };

// Brings the program to the place where the signal is sent.
void GoTo(Session& session, Place place) {
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    if (place == Place::Menu) return;
    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    if (place == Place::FieldEntry) {
        session.Type("abc");
        ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.Text(5, 2, 3) == "abc"; }))
            << session.LastScreen().Dump();
        return;
    }
    session.Type("paris paris paris paris");
    session.SendKey("Enter");
    // The first letter is shown once it has been sent; the second is on its way.
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.Text(7, 2, 1) == "P"; }))
        << session.LastScreen().Dump();
}

// What the program wrote to standard error, without the shell's own word on how it ended
// ("Terminated"), which the session's file holds as well.
std::string ProgramsOwnError(const std::string& written, int signal) {
    const std::string shellsWord = ::strsignal(signal);
    std::string own;
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\n', start);
        end = end == std::string::npos ? written.size() : end + 1;
        const std::string line = written.substr(start, end - start);
        if (line.find(shellsWord) == std::string::npos) own += line;
        start = end;
    }
    return own;
}

class SignalEndToEnd : public testing::TestWithParam<std::tuple<int, Place>> {};

// A terminating signal ends the program as cleanly as F10 does: the sound stopped, the WAV
// file closed and whole, the terminal back in the shell's modes; then it ends by the signal
// itself, so that the shell sees status 128 + the signal and says how it ended.
TEST_P(SignalEndToEnd, EndsCleanlyWithTheSignalsStatus) {
    const auto [signal, place] = GetParam();
    Session session;
    const std::filesystem::path wav = session.Folder() / "sound.wav";
    session.Start(WithAudio("wav:" + wav.string()));
    GoTo(session, place);
    if (HasFatalFailure()) return;

    session.Signal(signal);
    ASSERT_EQ(session.WaitForExit(), 128 + signal) << session.StandardError();
    EXPECT_EQ(ProgramsOwnError(session.StandardError(), signal), "");
    ExpectRestoredTerminal(session);

    WavContents contents;
    ASSERT_TRUE(IsCompleteWav(wav, &contents));
    EXPECT_EQ(contents.SampleRate, 48000);
    EXPECT_EQ(contents.Channels, 1);
    EXPECT_EQ(contents.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    double loudest = 0;
    for (const double sample : contents.Samples) loudest = std::max(loudest, std::abs(sample));
    if (place == Place::Transmission) {
        EXPECT_GT(loudest, 0.1) << "the letter sent before the signal is not in the recording";
    } else {
        EXPECT_EQ(loudest, 0.0);
    }
}

std::string SignalName(int signal) {
    switch (signal) {
    case SIGTERM: return "Term";
    case SIGINT: return "Int";
    case SIGHUP: return "Hup";
    case SIGQUIT: return "Quit";
    default: return std::to_string(signal);
    }
}

std::string PlaceName(Place place) {
    switch (place) {
    case Place::Menu: return "AtTheMenu";
    case Place::FieldEntry: return "DuringAFieldEntry";
    case Place::Transmission: return "DuringATransmission";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndToEnd,
                         testing::Combine(testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                                          testing::Values(Place::Menu, Place::FieldEntry,
                                                          Place::Transmission)),
                         [](const auto& test) {
                             return SignalName(std::get<0>(test.param)) +
                                    PlaceName(std::get<1>(test.param));
                         });

// Stopped from outside with SIGSTOP, the program cannot give the terminal back, and a
// job-control shell then takes it: line mode, and its "Stopped" line over the screen. The
// program used to go on in line mode after SIGCONT, F9 showing as ^[[20~ until Enter; now it
// takes the terminal over again and paints the screen whole, and keys act at once.
TEST(StopEndToEnd, AfterAnOutsideStopTheContinueTakesTheTerminalOverAgain) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    const Screen menu = session.LastScreen();
    session.Signal(SIGSTOP);
    const std::string terminal = session.Query("#{pane_tty}");
    ASSERT_EQ(std::system(("stty sane < " + terminal).c_str()), 0);
    {
        std::ofstream shell(terminal);
        shell << "\n[1]+  Stopped                 vekmc1\n$ fg\nvekmc1\n" << std::flush;
    }
    ASSERT_TRUE(session.WaitForText("Stopped")) << session.LastScreen().Dump();
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitFor([&](const Screen& shown) {
        for (int row = 1; row <= menu.Rows; ++row) {
            if (shown.Row(row) != menu.Row(row)) return false;
        }
        return true;
    })) << session.LastScreen().Dump();
    session.SendKey("F9");
    session.Type("6");
    ASSERT_TRUE(session.WaitForText("Please e-mail them to")) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

// Ctrl-Z in the middle of a tone: the tone used to be cut wherever the stop fell and its rest
// played after the continue, a tone in two pieces and a character split. Now the tone in flight
// ends with its fall before the process stops, the rest of its character stays silent, and the
// next character sounds whole. (Under tmux the process group is orphaned, so the stop itself
// does not take: what is checked is the sound, the screen taken over again, and the keys.)
TEST(StopEndToEnd, CtrlZEndsTheToneWithItsFallAndTheRestOfItsCharacterIsSilent) {
    Session session;
    const std::filesystem::path wav = session.Folder() / "stop.wav";
    const std::filesystem::path trace = session.Folder() / "trace";
    Launch launch = WithAudio("wav:" + wav.string());
    launch.Environment["VEKMC1_TRACE"] = trace.string();
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    const Screen menu = session.LastScreen();
    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"));
    session.Type("00");
    session.SendKey("Enter");
    // Into the second dash of the first 0, a tenth of a second after it starts.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::string stamps = ReadFile(trace);
        const auto first = stamps.find(" note 950 ");
        if (first != std::string::npos &&
            stamps.find(" note 950 ", first + 1) != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.Signal(SIGTSTP);
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(session.WaitFor([&](const Screen& shown) {
        for (int row = 1; row <= menu.Rows; ++row) {
            if (shown.Row(row) != menu.Row(row)) return false;
        }
        return true;
    })) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);

    const double samplesPerTick = 48000 * 5.0 / 91.0;
    const std::vector<ToneSegment> tones = FindToneSegments(wav);
    const std::string described = DescribeSegments(tones, samplesPerTick);
    ASSERT_GE(tones.size(), 6u) << described;
    ASSERT_LT(tones.size(), 10u) << "nothing was silenced" << described;
    // Dashes of four ticks, but one: the dash in flight, ended early with its fall; and the
    // five dashes of the second 0 after it.
    std::size_t cut = 0;
    for (std::size_t k = 0; k < tones.size(); ++k) {
        const double ticks = (tones[k].End - tones[k].Start) / samplesPerTick;
        if (std::abs(ticks - 4.0) > 0.02) {
            ++cut;
            EXPECT_LT(ticks, 4.0) << "tone " << k + 1 << described;
            EXPECT_EQ(tones.size() - k, 6u)
                << "the cut is not the last of the first 0" << described;
        }
    }
    EXPECT_EQ(cut, 1u) << described;
}

class CrashSignalEndToEnd : public testing::TestWithParam<int> {};

// A crash signal cannot be left for the program to notice later: a handler puts the terminal
// back as it is, with calls that are safe there, and the signal then takes its course. The
// sanitizers' own handlers are turned off, so the signal's default action ends the program.
TEST_P(CrashSignalEndToEnd, RestoresTheTerminalAndEndsByTheSignal) {
    const int signal = GetParam();
    Session session;
    Launch launch;
    const std::string ownHandlersOff =
        "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    launch.Environment["ASAN_OPTIONS"] = "detect_leaks=0:" + ownHandlersOff;
    launch.Environment["TSAN_OPTIONS"] = ownHandlersOff;
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.Signal(signal);
    ASSERT_EQ(session.WaitForExit(), 128 + signal) << session.StandardError();
    ExpectRestoredTerminal(session);
    EXPECT_EQ(session.LastScreen().Row(25).rfind(Session::Prompt, 0), 0u)
        << session.LastScreen().Dump();
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignalEndToEnd,
                         testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT),
                         [](const auto& test) {
                             switch (test.param) {
                             case SIGSEGV: return std::string("Segv");
                             case SIGBUS: return std::string("Bus");
                             case SIGFPE: return std::string("Fpe");
                             case SIGILL: return std::string("Ill");
                             default: return std::string("Abrt");
                             }
                         });

}  // namespace
}  // namespace e2e
