#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct BinaryRun {
    int Status;
    std::string Output;  // what it wrote to standard output
    std::string Error;   // and to standard error
};

// The binary outside any terminal, as a script would run it, with the leak suppressions the
// tmux sessions use; ended after a minute if it has not ended by then (status 124).
BinaryRun RunBinary(const std::filesystem::path& folder, const std::string& arguments,
                    const std::string& environment = "") {
    const std::string errors = (folder / "render-stderr").string();
    const std::string command = "cd '" + folder.string() + "' && " + environment +
                                " LSAN_OPTIONS=suppressions=" VEKMC1_E2E_SUPPRESSIONS
                                ":print_suppressions=0 timeout 60 '" +
                                Binary().string() + "' " + arguments + " 2> '" + errors + "'";
    BinaryRun run{-1, "", ""};
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            run.Output.append(buffer, got);
        }
        const int status = ::pclose(pipe);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.Error = ReadFile(errors);
    return run;
}

// What the folder holds, sorted, so that a file left behind shows.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The samples from the first sound to the last: what leads and trails is the wait before the
// text was chosen and after it ended.
std::vector<double> Sounding(const std::filesystem::path& path) {
    WavContents contents;
    EXPECT_TRUE(IsCompleteWav(path, &contents));
    const auto& samples = contents.Samples;
    const auto first =
        std::find_if(samples.begin(), samples.end(), [](double s) { return s != 0; });
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](double s) { return s != 0; }).base();
    return first < last ? std::vector<double>(first, last) : std::vector<double>{};
}

// Blanks, a character without a code, lower case, an empty line and a line longer than a row.
constexpr const char* Text =
    "ab, c?\r\n"
    "\r\n"
    "e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,,e,,,t\r\n"
    "k\r\n";

struct SameSoundCase {
    const char* Name;
    const char* TrainerArguments;
    const char* MenuKey;  // the character spacing chosen on the menu
    int HighlightRow;     // where the menu then shows it
    const char* RenderArguments;
};

class RenderEqualsRecording : public testing::TestWithParam<SameSoundCase> {};

// The file reader plays the text in the trainer, recorded to WAV; the render of the same text
// with the same spacing and sound options is the same recording, sample for sample.
TEST_P(RenderEqualsRecording, SampleForSample) {
    const SameSoundCase& test = GetParam();
    Session session;
    WriteFile(session.WorkFolder() / "text.txt", Text);
    const std::filesystem::path recording = session.Folder() / "recording.wav";
    Launch launch = WithAudio("wav:" + recording.string());
    launch.Arguments = test.TrainerArguments;
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump() << session.StandardError();
    session.Type(test.MenuKey);
    ASSERT_TRUE(session.WaitFor([&](const Screen& s) {
        return s.At(test.HighlightRow, 10).Background == ansi::Red;
    })) << session.LastScreen().Dump();
    session.Type("3");
    ASSERT_TRUE(session.WaitForText("Enter full name")) << session.LastScreen().Dump();
    session.Type("text.txt");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...", 120s))
        << session.LastScreen().Dump();
    std::string longRow;
    for (int k = 0; k < 16; ++k) longRow += "E,,,,";
    EXPECT_EQ(session.LastScreen().Text(5, 2, 79), longRow.substr(0, 79))
        << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();

    const std::filesystem::path& folder = session.WorkFolder();
    const BinaryRun render =
        RunBinary(folder, std::string("--render text.txt -o render.wav ") + test.RenderArguments);
    ASSERT_EQ(render.Status, 0) << render.Error;
    EXPECT_EQ(render.Error, "");  // not a terminal: no progress bar
    const std::vector<double> rendered = Sounding(folder / "render.wav");
    const std::vector<double> recorded = Sounding(recording);
    ASSERT_FALSE(rendered.empty());
    ASSERT_EQ(rendered.size(), recorded.size());
    const auto differ = std::mismatch(rendered.begin(), rendered.end(), recorded.begin());
    EXPECT_TRUE(differ.first == rendered.end())
        << "the first difference is at sample " << (differ.first - rendered.begin()) << " of "
        << rendered.size();

    // Standard input reads by the same rules.
    const BinaryRun piped = RunBinary(
        folder, std::string("--render - -o piped.wav ") + test.RenderArguments + " < text.txt");
    ASSERT_EQ(piped.Status, 0) << piped.Error;
    EXPECT_EQ(ReadFile(folder / "piped.wav"), ReadFile(folder / "render.wav"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, RenderEqualsRecording,
    testing::Values(SameSoundCase{"Spacing1", "", "a", 16, "--spacing 1"},
                    SameSoundCase{"PitchVolumeSpeed", "--pitch 700 --volume 40 --speed 60", "b", 17,
                                  "--spacing 2 --pitch 700 --volume 40 --speed 60"}),
    [](const auto& each) { return std::string(each.param.Name); });

// On a terminal the render shows its progress on standard error and takes nothing else over:
// the shell's earlier output stays. Interrupted, it leaves no file and the older output whole.
TEST(RenderEndToEnd, ShowsProgressOnATerminalAndAnInterruptLeavesNothing) {
    Session session;
    std::string text;
    for (int k = 0; k < 40; ++k)
        text += "the quick brown fox jumps over the lazy dog 0123456789\r\n";
    WriteFile(session.WorkFolder() / "book.txt", text);
    WriteFile(session.WorkFolder() / "book.wav", "an older render");
    Launch launch;
    launch.CommandInsteadOfBinary = "sh -c 'exec vekmc1 --render book.txt -o book.wav 2> /dev/tty'";
    session.Start(launch);
    ASSERT_TRUE(session.WaitForText("Rendering [")) << session.LastScreen().Dump();
    EXPECT_TRUE(session.LastScreen().Contains(Session::EarlierOutput));
    EXPECT_TRUE(session.LastScreen().Contains("% ")) << session.LastScreen().Dump();
    session.Signal(SIGINT);
    ASSERT_EQ(session.WaitForExit(), 130) << session.StandardError();
    EXPECT_FALSE(session.LastScreen().Contains("Rendering")) << session.LastScreen().Dump();
    EXPECT_EQ(ReadFile(session.WorkFolder() / "book.wav"), "an older render");
    EXPECT_EQ(Names(session.WorkFolder()), (std::vector<std::string>{"book.txt", "book.wav"}));
    ExpectRestoredTerminal(session);
}

// Once, endless input that never sounds showed nothing at all: the bar was drawn only as
// samples were handed over, and NUL bytes give none. It is drawn at the reading's steps too.
TEST(RenderEndToEnd, EndlessInputShowsTheSoundRenderedSoFar) {
    Session session;
    Launch launch;
    launch.CommandInsteadOfBinary =
        "sh -c 'exec vekmc1 --render /dev/zero -o zero.wav 2> /dev/tty'";
    session.Start(launch);
    ASSERT_TRUE(session.WaitForText("Rendering: 0:00 of sound, 0:01 elapsed"))
        << session.LastScreen().Dump();
    session.Signal(SIGINT);
    ASSERT_EQ(session.WaitForExit(), 130) << session.StandardError();
    EXPECT_EQ(Names(session.WorkFolder()), std::vector<std::string>{});
    ExpectRestoredTerminal(session);
}

// Once, below about 66 columns each drawing wrapped, leaving a row behind each time. Now the
// bar fits the width, and stays on its one row.
TEST(RenderEndToEnd, TheProgressBarStaysOnOneRowOfANarrowTerminal) {
    Session session(50, 25);
    std::string text;
    for (int k = 0; k < 400; ++k) text += "the quick brown fox jumps over the lazy dog\r\n";
    WriteFile(session.WorkFolder() / "book.txt", text);
    Launch launch;
    launch.CommandInsteadOfBinary = "sh -c 'exec vekmc1 --render book.txt -o book.wav 2> /dev/tty'";
    session.Start(launch);
    const auto barRows = [](const Screen& screen) {
        std::vector<std::string> rows;
        for (int row = 1; row <= screen.Rows; ++row) {
            if (screen.Row(row).find("Rendering") != std::string::npos) {
                rows.push_back(screen.Row(row));
            }
        }
        return rows;
    };
    ASSERT_TRUE(session.WaitForText("Rendering [")) << session.LastScreen().Dump();
    const std::vector<std::string> first = barRows(session.LastScreen());
    ASSERT_TRUE(session.WaitFor([&](const Screen& s) { return barRows(s) != first; }))
        << session.LastScreen().Dump();  // drawn again
    EXPECT_EQ(barRows(session.LastScreen()).size(), 1u) << session.LastScreen().Dump();
    session.Signal(SIGINT);
    ASSERT_EQ(session.WaitForExit(), 130) << session.StandardError();
}

// Once, a render of standard input started without one read the program's own signal pipe,
// which took descriptor 0, and waited for ever. A closed one is now opened on /dev/null first.
TEST(RenderEndToEnd, AClosedStandardInputIsAnEmptyOne) {
    Session session;
    const BinaryRun run = RunBinary(session.WorkFolder(), "--render - -o closed.wav <&-");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Error, "vekmc1: there is no text in 'standard input' to render\n");
    EXPECT_EQ(Names(session.WorkFolder()), std::vector<std::string>{"render-stderr"});
}

// Once, "é1" printed byte 0x82, the code page's é, to a UTF-8 terminal.
TEST(RenderEndToEnd, ASetBeyondAsciiIsPrintedInTheUsersEncoding) {
    const std::optional<std::string> locale = Utf8Locale();
    if (!locale) GTEST_SKIP() << "no UTF-8 locale here";
    Session session;
    const BinaryRun run = RunBinary(session.WorkFolder(),
                                    "--render-random 20 --seed 7 -o x.wav \u00e9"
                                    "1 < /dev/null",
                                    "LC_ALL=" + *locale);
    ASSERT_EQ(run.Status, 0) << run.Error;
    EXPECT_EQ(run.Output.find('\x82'), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("\u00e9"), std::string::npos) << run.Output;
}

// The processes of a book's render still running in the folder.
std::vector<pid_t> BookProcessesIn(const std::filesystem::path& folder) {
    std::vector<pid_t> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        const std::filesystem::path cwd =
            std::filesystem::read_symlink(entry.path() / "cwd", error);
        if (error || cwd != std::filesystem::canonical(folder)) continue;
        if (ReadFile(entry.path() / "cmdline").find("--chapters") != std::string::npos) {
            processes.push_back(std::stoi(entry.path().filename().string()));
        }
    }
    return processes;
}

// A book's chapters render in processes of their own. Ctrl-C at the terminal reaches them
// all (here SIGINT to each, as the terminal sends it to the foreground processes: the harness's
// own shell would go with a real one); a signal to the book alone is passed on, and a book
// killed outright takes its pieces with it. Every way, every process ends, each taking its
// temporary file away, and the status is the signal's.
TEST(RenderEndToEnd, ABooksRenderStopsAsAWholeOnAnInterrupt) {
    struct Case {
        const char* Name;
        bool ToEveryProcess;
        int Signal;
    };
    const Case cases[] = {{"Ctrl-C", true, SIGINT},
                          {"SIGTERM to the book", false, SIGTERM},
                          {"SIGKILL to the book: the pieces go with it", false, SIGKILL}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Session session;
        std::string book;
        for (int chapter = 1; chapter <= 3; ++chapter) {
            book += "CHAPTER " + std::to_string(chapter) + "\r\n\r\n";
            for (int k = 0; k < 50; ++k) book += "the quick brown fox jumps over the lazy dog\r\n";
            book += "\r\n";
        }
        WriteFile(session.WorkFolder() / "book.txt", book);
        Launch launch;
        launch.CommandInsteadOfBinary =
            "sh -c 'exec vekmc1 --render book.txt --chapters --jobs 3 -o book.wav 2> /dev/tty'";
        session.Start(launch);
        ASSERT_TRUE(session.WaitForText("Rendering [")) << session.LastScreen().Dump();
        ASSERT_TRUE(session.WaitFor([&](const Screen&) {
            return BookProcessesIn(session.WorkFolder()).size() == 4;  // the book, three pieces
        }));
        if (test.ToEveryProcess) {
            for (const pid_t process : BookProcessesIn(session.WorkFolder())) {
                ::kill(process, test.Signal);
            }
        } else {
            session.Signal(test.Signal);
        }
        ASSERT_EQ(session.WaitForExit(), 128 + test.Signal) << session.StandardError();
        EXPECT_TRUE(session.WaitFor(
            [&](const Screen&) { return BookProcessesIn(session.WorkFolder()).empty(); }));
        EXPECT_EQ(Names(session.WorkFolder()), std::vector<std::string>{"book.txt"});
        ExpectRestoredTerminal(session);
    }
}

TEST(RenderEndToEnd, RandomGroupsArePrintedForTheLearnersCopy) {
    Session session;
    const BinaryRun run = RunBinary(session.WorkFolder(),
                                    "--render-random 12 --seed 3 -o groups.mp3 --rate 22050 eta");
    ASSERT_EQ(run.Status, 0) << run.Error;
    ASSERT_EQ(run.Output.size(), 15u) << run.Output;
    EXPECT_EQ(run.Output.find_first_not_of("ETA ", 0), 14u) << run.Output;
    EXPECT_EQ(run.Output.substr(5, 1) + run.Output.substr(11, 1) + run.Output.substr(14), "  \n");
    EXPECT_EQ(
        RunBinary(session.WorkFolder(), "--render-random 12 --seed 3 -o again.wav eta").Output,
        run.Output);
    const BinaryRun refused = RunBinary(session.WorkFolder(), "--render-random 12 -o groups.aac");
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Error,
              "vekmc1: the output's name must end in .wav, .flac, .ogg, .opus or .mp3, not "
              "'groups.aac'\n");
}

}  // namespace
}  // namespace e2e
