#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "console/setup_error.h"
#include "render/render.h"
#include "support/file_size_limit.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::TemporaryFolder;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

render::Outcome Render(const render::Request& request) {
    return render::Render(request, [] { return 0; });
}

std::vector<double> Decoded(const std::filesystem::path& path) {
    return analysis::ReadWav(path.string()).Samples;
}

// No process of the book is left behind: each has been waited for.
bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// A silent start, then four chapters: both kinds of line end, a NUL byte, UTF-8, a heading
// in capitals alone and one in small letters.
const std::string Chapters[] = {
    "CHAPTER I\r\ncaf\u00e9 one\r\n\r\n",
    std::string("CHAPTER II\ntwo\0 two\n\n", 22),
    "III\n\nthree\n\n",
    "Chapter 4\r\nfour",
};
const std::string SilentStart = "\r\n \r\n";

std::string Book() {
    std::string book = SilentStart;
    for (const std::string& chapter : Chapters) book += chapter;
    return book;
}

struct BookRun {
    TemporaryFolder folder{"vekmc1_book_"};

    render::Request Request(const std::string& output, int jobs) {
        WriteFile(folder / "book.txt", Book());
        render::Request request;
        request.Input = (folder / "book.txt").string();
        request.Output = (folder / output).string();
        request.Chapters = true;
        request.Jobs = jobs;
        request.Sound.Speed = 60.0;
        return request;
    }
};

// The chapters rendered at once are the chapters rendered one after another, sample for
// sample once decoded, and each is its own stretch of the text rendered alone.
TEST(BookRenderTest, ChaptersOnEveryCoreAreTheOneCoreRenderAndTheirTextsAlone) {
    BookRun run;
    for (const char* ending : {".mp3", ".wav"}) {
        SCOPED_TRACE(ending);
        const render::Outcome many = Render(run.Request(std::string("many") + ending, 4));
        ASSERT_EQ(many.Status, 0) << many.Message;
        const render::Outcome one = Render(run.Request(std::string("one") + ending, 1));
        ASSERT_EQ(one.Status, 0) << one.Message;
        for (int number = 1; number <= 4; ++number) {
            SCOPED_TRACE(number);
            const std::vector<double> samples = Decoded(
                render::PieceName((run.folder / (std::string("many") + ending)).string(), number));
            ASSERT_FALSE(samples.empty());
            EXPECT_TRUE(samples ==
                        Decoded(render::PieceName(
                            (run.folder / (std::string("one") + ending)).string(), number)));
        }
    }
    // In the program's timing and in standard timing, whose sender reads UTF-8 itself and
    // makes a run of blanks and line ends one gap.
    for (const console::Timing timing : {console::Timing::Program, console::Timing::Standard}) {
        SCOPED_TRACE(timing == console::Timing::Program ? "program timing" : "standard timing");
        render::Request book = run.Request("timed.wav", 4);
        book.Sound.Timing = timing;
        ASSERT_EQ(Render(book).Status, 0);
        for (int number = 1; number <= 4; ++number) {
            SCOPED_TRACE(number);
            const std::filesystem::path alone = run.folder / ("alone" + std::to_string(number));
            WriteFile(alone.string() + ".txt", Chapters[number - 1]);
            render::Request request = book;
            request.Input = alone.string() + ".txt";
            request.Output = alone.string() + ".wav";
            request.Chapters = false;
            request.Jobs.reset();
            ASSERT_EQ(Render(request).Status, 0);
            EXPECT_TRUE(Decoded(request.Output) == Decoded(render::PieceName(book.Output, number)));
        }
    }
    const std::vector<std::string> names = run.folder.Names();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name) { return name.front() == '.'; }),
              0);
    EXPECT_TRUE(NoChildLeft());
}

// At 60 words per minute a tick is 20 ms: every piece but the last lasts a minute and ends
// with the word that reaches it.
TEST(BookRenderTest, SplitEveryMinutesAtTheWordThatReachesIt) {
    TemporaryFolder folder("vekmc1_book_");
    std::string text;
    for (int word = 0; word < 120; ++word) text += "paris ";
    WriteFile(folder / "long.txt", text);
    render::Request request;
    request.Input = (folder / "long.txt").string();
    request.Output = (folder / "part.wav").string();
    request.SplitMinutes = 1;
    request.Sound.Speed = 60.0;
    request.Spacing = 1;
    ASSERT_EQ(Render(request).Status, 0);
    const double paris = (60.0 + 6.0) * 0.02;  // its ticks with character gaps of 1, and the blank
    int pieces = 0;
    for (int number = 1; std::filesystem::exists(render::PieceName(request.Output, number));
         ++number) {
        const analysis::Recording piece =
            analysis::ReadWav(render::PieceName(request.Output, number));
        const double seconds = static_cast<double>(piece.Samples.size()) / piece.SampleRate;
        ++pieces;
        if (!std::filesystem::exists(render::PieceName(request.Output, number + 1))) break;
        EXPECT_GE(seconds, 60.0 - 1e-6);
        EXPECT_LT(seconds, 60.0 + paris);
    }
    EXPECT_EQ(pieces, 3);  // 120 words of 1.32 s: 46, 46 and 28 of them
}

// A piece that fails ends the book: the others are stopped, each taking its temporary file
// away, and the message names the piece. So does a signal, with its status.
TEST(BookRenderTest, AFailureOrASignalStopsEveryPiece) {
    struct Case {
        const char* Name;
        rlim_t FileSizeLimit;
        bool SignalOnceUnderWay;  // once the first piece is done: the long second is under way
        int Status;
        const char* Says;
    };
    const Case cases[] = {
        {"a piece too large to write", 256 * 1024, false, 1, "-002.wav': File too large"},
        {"a signal", 0, true, 143, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TemporaryFolder folder("vekmc1_book_");
        // The second chapter is far longer than the others.
        std::string text = "CHAPTER I\nshort\n\nCHAPTER II\n";
        for (int k = 0; k < 400; ++k) text += "a long chapter of many words ";
        text += "\n\nCHAPTER III\nshort\n";
        WriteFile(folder / "book.txt", text);
        render::Request request;
        request.Input = (folder / "book.txt").string();
        request.Output = (folder / "book.wav").string();
        request.Chapters = true;
        request.Jobs = 2;
        request.Sound.Rate = 8000;
        request.Sound.Speed = 60.0;
        request.Spacing = 1;
        // The pieces ignore the signal at the limit themselves.
        std::optional<testing_support::ScopedFileSizeLimit> limit;
        if (test.FileSizeLimit != 0) {
            limit.emplace(test.FileSizeLimit, testing_support::ScopedFileSizeLimit::Signal::AsItIs);
        }
        const auto underWay = [&] {
            return std::filesystem::exists(render::PieceName(request.Output, 1));
        };
        const render::Outcome outcome = render::Render(
            request, [&] { return test.SignalOnceUnderWay && underWay() ? SIGTERM : 0; });
        limit.reset();
        EXPECT_EQ(outcome.Status, test.Status);
        EXPECT_NE(outcome.Message.find(test.Says), std::string::npos) << outcome.Message;
        EXPECT_FALSE(std::filesystem::exists(render::PieceName(request.Output, 2)));
        for (const std::string& name : folder.Names()) EXPECT_NE(name.front(), '.') << name;
        EXPECT_TRUE(NoChildLeft());
    }
}

TEST(BookRenderTest, NamesAndRefusals) {
    EXPECT_EQ(render::PieceName("/a/book.MP3", 7), "/a/book-007.MP3");
    EXPECT_EQ(render::PieceName("b.flac", 1234), "b-1234.flac");
    render::Request request;
    request.Output = "x.wav";
    request.Count = 10;
    request.Chapters = true;
    EXPECT_THROW(render::CheckOutput(request), console::SetupError);
    request.Chapters = false;
    request.Input = "book.txt";
    request.Jobs = 2;
    EXPECT_THROW(render::CheckOutput(request), console::SetupError);
}

}  // namespace
