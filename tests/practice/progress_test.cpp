#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"
#include "support/file_size_limit.h"
#include "support/temporary_folder.h"

namespace {

using namespace practice;
using testing_support::ScopedFileSizeLimit;
using testing_support::TemporaryFolder;
namespace fs = std::filesystem;

SessionRecord Record(int lesson, int sent, int right,
                     std::string startedAt = "2026-01-02T03:04:05+0100") {
    SessionRecord record;
    record.StartedAt = std::move(startedAt);
    record.Lesson = lesson;
    record.Seconds = 300;
    record.WordsPerMinute = 12.5;
    record.Score.Characters['K'] = {sent, right, sent - right};
    return record;
}

std::string Text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ProgressTest, ASessionLineReadsBackAsItWasWritten) {
    SessionRecord record = Record(5, 0, 0);
    record.Score.Characters.clear();
    record.Score.Add(Align("HSHSE", "SSHE"));
    record.Score.Add(Align("55", "5H5"));
    // The check is pinned: a change to it would make every file kept so far unreadable.
    const std::string line = FormatRecord(record);
    EXPECT_EQ(line,
              "2026-01-02T03:04:05+0100 lesson=5 sent=7 right=5 seconds=300.0 wpm=12.5 "
              "chars=5:2:2:0,E:1:1:0,H:2:1:0,S:2:1:1 confusions=H>S:1 extra=1 check=e71b13ac\n");
    const std::optional<SessionRecord> back = ParseRecord(line.substr(0, line.size() - 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->StartedAt, record.StartedAt);
    EXPECT_EQ(back->Lesson, 5);
    EXPECT_EQ(back->Score, record.Score);
    // A line kept before the timing was recorded, as this one: the program's own timing.
    EXPECT_EQ(back->Timing, console::Timing::Program);
    EXPECT_FALSE(back->CharacterSpeed);
    EXPECT_FALSE(back->EffectiveSpeed);

    SessionRecord set = record;
    set.Lesson = 0;
    set.Set = "HS5E";
    const std::string setLine = FormatRecord(set);
    EXPECT_NE(setLine.find(" set=HS5E sent=7 "), std::string::npos) << setLine;
    const std::optional<SessionRecord> setBack = ParseRecord(setLine.substr(0, setLine.size() - 1));
    ASSERT_TRUE(setBack);
    EXPECT_EQ(setBack->Set, "HS5E");
}

// The line with its own check, as the program would sign it: FNV-1a over the rest, in hex.
std::string Signed(const std::string& body) {
    std::uint32_t hash = 2166136261u;
    for (const char character : body) {
        hash ^= static_cast<unsigned char>(character);
        hash *= 16777619u;
    }
    char check[16];
    std::snprintf(check, sizeof check, "%08x", hash);
    return body + " check=" + check;
}

// The timing and both speeds follow the counts, and the marks of the last lessons, the comma
// among them, are characters of the counts and the confusions like any other.
TEST(ProgressTest, TheTimingSpeedsAndMarksReadBackAsWritten) {
    SessionRecord record = Record(40, 0, 0);
    record.Score.Characters = {{',', {2, 1, 0}}, {'.', {2, 1, 0}}, {'=', {1, 1, 0}}};
    record.Score.Confusions = {{{',', '.'}, 1}, {{'.', ','}, 1}};
    record.Timing = console::Timing::Standard;
    record.CharacterSpeed = 20;
    record.EffectiveSpeed = 12.5;
    std::string line = FormatRecord(record);
    line.pop_back();
    EXPECT_NE(line.find(" chars=,:2:1:0,.:2:1:0,=:1:1:0 confusions=,>.:1,.>,:1 extra=0 "
                        "timing=standard speed=20 effective=12.5 check="),
              std::string::npos)
        << line;
    const std::optional<SessionRecord> back = ParseRecord(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Score, record.Score);
    EXPECT_EQ(back->Timing, console::Timing::Standard);
    EXPECT_EQ(back->CharacterSpeed, 20);
    EXPECT_EQ(back->EffectiveSpeed, 12.5);

    SessionRecord program = Record(3, 30, 29);
    program.CharacterSpeed = 21.84;
    std::string programLine = FormatRecord(program);
    programLine.pop_back();
    const std::optional<SessionRecord> programBack = ParseRecord(programLine);
    ASSERT_TRUE(programBack);
    EXPECT_EQ(programBack->Timing, console::Timing::Program);
    EXPECT_EQ(programBack->CharacterSpeed, 21.84);
    EXPECT_FALSE(programBack->EffectiveSpeed);

    // Signed lines whose timing does not read.
    const std::string counts =
        "2026-01-02T03:04:05+0100 lesson=3 sent=30 right=29 seconds=300.0 wpm=12.5 "
        "chars=K:30:29:1 confusions=- extra=0";
    ASSERT_TRUE(ParseRecord(Signed(counts + " timing=standard speed=20 effective=15")));
    for (const char* timing :
         {" timing=fast speed=20", " timing=standard", " speed=20", " timing=standard speed=x",
          " timing=standard speed=0", " timing=program speed=20 effective=15",
          " timing=standard speed=20 effective=", " timing=standard speed=20 effective=15 more=1",
          " timing=standard speed=inf"}) {
        SCOPED_TRACE(timing);
        EXPECT_FALSE(ParseRecord(Signed(counts + timing)));
    }
}

// A line cut short, changed by hand, or not the program's own is skipped and counted; the
// lines around it still count.
TEST(ProgressTest, LinesThatCannotBeReadAreSkippedAndCounted) {
    std::string good = FormatRecord(Record(3, 30, 29));
    good.pop_back();
    std::string edited = good;
    edited.replace(edited.find("right=29"), 8, "right=30");
    const struct {
        const char* Name;
        std::string Line;
    } bad[] = {
        {"torn", good.substr(0, good.size() / 2)},
        {"torn inside the check", good.substr(0, good.size() - 3)},
        {"edited", edited},
        {"foreign", "shopping: eggs, milk"},
        {"an old header", "vekmc1 progress 0"},
        {"blanks", "   "},
    };
    for (const auto& line : bad) {
        SCOPED_TRACE(line.Name);
        const History history = ParseHistory(std::string(ProgressHeader) + "\n" + good + "\n" +
                                             line.Line + "\n" + good + "\n");
        EXPECT_EQ(history.Sessions(), 2);
        EXPECT_EQ(history.UnreadableLines(), 1);
    }
    // A torn last line has no line end.
    const History torn = ParseHistory(good + "\n" + good.substr(0, 40));
    EXPECT_EQ(torn.Sessions(), 1);
    EXPECT_EQ(torn.UnreadableLines(), 1);
}

// The lesson reached is the highest lesson passed, plus one. Once, it followed the latest
// lesson session, so a review of an earlier lesson, passed or not, took the learner back to it.
TEST(ProgressTest, AReviewNeverLowersTheLessonReached) {
    SessionRecord set = Record(0, 100, 100);
    set.Set = "AB";
    const struct {
        const char* Name;
        std::vector<SessionRecord> Records;
        int Reached;
    } cases[] = {
        {"no session", {}, 1},
        {"passed at 90%", {Record(5, 100, 90)}, 6},
        {"failed at 89%, nothing passed", {Record(5, 100, 89)}, 1},
        {"too few characters", {Record(1, 24, 24)}, 1},
        {"25 characters are enough", {Record(5, 25, 23)}, 6},
        {"lesson 4 passed, then failed", {Record(4, 100, 95), Record(5, 100, 80)}, 5},
        {"a review passed", {Record(4, 100, 95), Record(3, 100, 100)}, 5},
        {"a review failed", {Record(4, 100, 95), Record(2, 100, 80)}, 5},
        {"an attempt ahead failed", {Record(4, 100, 95), Record(9, 100, 50)}, 5},
        {"a set session does not count", {Record(5, 100, 95), set}, 6},
        {"the last lesson of letters and figures passed", {Record(35, 100, 100)}, 36},
        {"the last lesson passed", {Record(LastLesson, 100, 100)}, LastLesson},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(LessonReached(History(test.Records)), test.Reached);
    }
}

// The last 200 attempts: the newest sessions whole, the one that goes past the limit in
// proportion, and none before it. The history keeps only the sessions that can still count, so
// the cases where the oldest kept one is dropped, or only just kept, are the ones to get right.
TEST(ProgressTest, RecentAccuracyIsOverTheLast200Attempts) {
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Sessions;  // sent and right, oldest first
        double Right;                               // of the last 200
    } cases[] = {
        {"the older one in proportion", {{300, 150}, {100, 100}}, 150},
        {"one older still, not counted", {{50, 0}, {300, 150}, {100, 100}}, 150},
        {"three, the oldest in part", {{150, 75}, {60, 60}, {100, 100}}, 180},
        {"the newer ones exactly enough", {{100, 0}, {120, 120}, {80, 80}}, 200},
        {"one short of enough", {{100, 0}, {119, 119}, {80, 80}}, 199},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        std::vector<SessionRecord> records;
        for (const auto& [sent, right] : test.Sessions) records.push_back(Record(1, sent, right));
        const std::vector<CharacterAccuracy> scores = RecentScores(History(records));
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_DOUBLE_EQ(scores[0].Score.Attempts, 200.0);
        EXPECT_DOUBLE_EQ(scores[0].Score.Right, test.Right);
    }
}

// Whatever the number of sessions, the history holds the latest 30 whole and the totals of
// all; the characters come most recently practised first.
TEST(ProgressTest, AHistoryHoldsTheLatestSessionsAndTheTotals) {
    History history;
    for (int number = 0; number < 1000; ++number) {
        SessionRecord record = Record(number % 35 + 1, 30, 30);
        record.Score.Characters[number % 2 == 0 ? 'M' : 'U'] = {10, 10, 0};
        history.Add(record);
    }
    EXPECT_EQ(history.Sessions(), 1000);
    EXPECT_DOUBLE_EQ(history.Seconds(), 300.0 * 1000);
    EXPECT_EQ(history.LessonReached(), 36);  // after 35, the highest passed
    ASSERT_EQ(history.Latest().size(), LatestSessions);
    EXPECT_EQ(history.Latest().back().Lesson, 999 % 35 + 1);
    std::string order;
    for (const CharacterAccuracy& entry : history.RecentScores()) order += entry.Character;
    EXPECT_EQ(order, "KUM");
}

// A file is read a block at a time, so a line may come in any number of pieces: the history
// is the same however it is cut. A line longer than any session line is one unreadable line,
// never held whole.
TEST(ProgressTest, AHistoryReadInPiecesIsTheSameAsReadWhole) {
    std::string good = FormatRecord(Record(3, 30, 29));
    const std::string text = std::string(ProgressHeader) + "\n" + good + std::string(100000, 'x') +
                             "\n" + good + good.substr(0, 20);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, good.size(), text.size()}) {
        SCOPED_TRACE(piece);
        HistoryReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            reader.Take(std::string_view(text).substr(at, piece));
        }
        const History history = reader.Finish();
        EXPECT_EQ(history.Sessions(), 2);
        EXPECT_EQ(history.UnreadableLines(), 2);  // the long one and the torn last one
    }
}

class ProgressFileTest : public ::testing::Test {
protected:
    TemporaryFolder folder{"vekmc1-progress-"};
    fs::path state = folder / "state" / "vekmc1";
    fs::path file = ProgressFile(state);
    std::string line = FormatRecord(Record(2, 50, 48));
};

TEST_F(ProgressFileTest, TheFolderAndTheHeaderAreMadeAndEachSessionAppended) {
    EXPECT_EQ(AppendProgressLine(state, line), "");
    EXPECT_EQ(AppendProgressLine(state, line), "");
    EXPECT_EQ(Text(file), std::string(ProgressHeader) + "\n" + line + line);
    EXPECT_EQ(fs::status(state).permissions() & fs::perms::all, fs::perms::owner_all);
    const ReadProgress read = ReadProgressFile(file);
    EXPECT_TRUE(read.Found);
    EXPECT_EQ(read.Kept.Sessions(), 2);
    EXPECT_FALSE(ReadProgressFile(folder / "none").Found);
}

// A line torn by a crash has no line end: the next session starts a line of its own, so the
// torn one costs only itself.
TEST_F(ProgressFileTest, ASessionAfterATornLineStartsALineOfItsOwn) {
    fs::create_directories(state);
    Write(file, std::string(ProgressHeader) + "\n" + line + line.substr(0, 30));
    EXPECT_EQ(AppendProgressLine(state, line), "");
    const ReadProgress read = ReadProgressFile(file);
    EXPECT_EQ(read.Kept.Sessions(), 2);
    EXPECT_EQ(read.Kept.UnreadableLines(), 1);
}

// A file of 16 MiB without a line end (sparse, so the test writes nothing): read through the
// block as one unreadable line.
TEST_F(ProgressFileTest, AFileWithoutALineEndIsOneUnreadableLine) {
    fs::create_directories(state);
    Write(file, std::string(ProgressHeader) + "\n" + line);
    fs::resize_file(file, 16 << 20);
    const ReadProgress read = ReadProgressFile(file);
    EXPECT_EQ(read.Problem, "");
    EXPECT_EQ(read.Kept.Sessions(), 1);
    EXPECT_EQ(read.Kept.UnreadableLines(), 1);
}

TEST_F(ProgressFileTest, NoPlaceToWriteGivesTheReason) {
    Write(folder / "plain", "a file, not a folder");
    const std::string reason = AppendProgressLine(folder / "plain" / "vekmc1", line);
    EXPECT_NE(reason.find("cannot make the folder"), std::string::npos) << reason;
    EXPECT_NE(reason.find("Not a directory"), std::string::npos) << reason;
    EXPECT_NE(AppendProgressLine("", line).find("VEKMC1_STATE"), std::string::npos);
}

// A full disk: the progress file linked to /dev/full, where every write fails.
TEST_F(ProgressFileTest, AFullDeviceGivesTheReason) {
    fs::create_directories(state);
    fs::create_symlink("/dev/full", file);
    const std::string reason = AppendProgressLine(state, line);
    EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
}

// A disk that fills up within the line: the file size limit stands in for it, so the test
// runs as any user. The part that was written is taken back, and the history stays whole.
TEST_F(ProgressFileTest, ADiskFullWithinTheLineLeavesTheHistoryAsItWas) {
    ASSERT_EQ(AppendProgressLine(state, line), "");
    const std::string before = Text(file);
    const std::string reason = [&] {
        const ScopedFileSizeLimit limit(before.size() + 10);
        return AppendProgressLine(state, line);
    }();
    EXPECT_NE(reason.find("cannot write"), std::string::npos) << reason;
    EXPECT_EQ(Text(file), before);
}

// A control character in VEKMC1_STATE reached standard error as it was, so a folder name could
// act on the terminal the reason was printed on. Every message that names the file escapes it.
TEST_F(ProgressFileTest, AControlCharacterInTheFolderIsEscapedInEveryMessage) {
    const std::string name = "plain\x1b]0;owned\a";
    Write(folder / name, "a file, not a folder");
    const fs::path inside = folder / name / "vekmc1";
    const struct {
        const char* Name;
        std::string Message;
    } cases[] = {
        {"no place to write", AppendProgressLine(inside, line)},
        {"lines skipped", UnreadableNote(ProgressFile(inside), 2)},
        {"no report yet", ReportOnProgress(inside, {}).Output},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_NE(test.Message.find("plain\\x1B]0;owned\\x07"), std::string::npos) << test.Message;
        EXPECT_EQ(test.Message.find_first_of("\x1b\a"), std::string::npos) << test.Message;
    }
}

// A relative XDG_STATE_HOME is ignored, as the base directory rules say. Once, a relative HOME
// was not, and put the progress file under whatever folder the program was started in.
TEST(ProgressFolderTest, TheStateFolderComesFromTheEnvironment) {
    EXPECT_EQ(ProgressFolderFrom("/x/y", "/s", "/h"), "/x/y");
    EXPECT_EQ(ProgressFolderFrom(nullptr, "/s", "/h"), "/s/vekmc1");
    EXPECT_EQ(ProgressFolderFrom("", "relative", "/h"), "/h/.local/state/vekmc1");
    EXPECT_EQ(ProgressFolderFrom(nullptr, nullptr, nullptr), "");
    EXPECT_EQ(ProgressFolderFrom(nullptr, nullptr, "home"), "");
    EXPECT_EQ(ProgressFolderFrom(nullptr, "relative", "./h"), "");
    EXPECT_EQ(AppendProgressLine("", "line"),
              "there is no home folder (HOME unset or relative; set VEKMC1_STATE)");
}

}  // namespace
