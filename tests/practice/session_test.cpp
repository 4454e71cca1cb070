#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "morse/code_table.h"
#include "practice/character_weights.h"
#include "practice/koch.h"
#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/results.h"
#include "practice/session.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
using namespace practice;
namespace fs = std::filesystem;

// The timeline with each run of silences joined into one, as it is heard: the session queues
// its gaps a tick at a time.
std::string Heard(const std::string& timeline) {
    std::istringstream notes(timeline);
    std::string heard;
    double silence = 0;
    const auto flush = [&] {
        if (silence == 0) return;
        std::ostringstream ticks;
        ticks << silence;
        heard += (heard.empty() ? "" : " ") + ("0x" + ticks.str());
        silence = 0;
    };
    for (std::string note; notes >> note;) {
        if (note.rfind("0x", 0) == 0) {
            silence += std::stod(note.substr(2));
            continue;
        }
        flush();
        heard += (heard.empty() ? "" : " ") + note;
    }
    flush();
    return heard;
}

class PracticeTest : public ::testing::Test, protected ProgramRun {
protected:
    PracticeTest() {
        request.Lesson = 2;
        request.Groups = 5;
        request.Seed = 11;
        request.ProgressFolder = state;
        request.StartedAt = "2026-01-02T03:04:05+0100";
    }

    // The groups the session draws, from the same weights and seed: a seeded session's weights
    // read no history.
    std::vector<std::string> Groups() const {
        const Drill drill =
            request.Set.empty() ? LessonDrill(*request.Lesson) : SetDrill(request.Set);
        WeightedGroups weighted(CharacterWeights(drill.Characters, drill.Newest, {}),
                                *request.Seed);
        std::vector<std::string> groups;
        for (int k = 0; k < request.Groups; ++k) groups.push_back(weighted.Next(request.GroupSize));
        return groups;
    }

    // Runs until the keys run out: at the results screen's wait, once the session is over.
    void RunToWait() {
        EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(Screen());
    }
    shell::ProgramExit RunToEnd() {
        try {
            RunPractice(request);
        } catch (const shell::ProgramExit& exit) {
            return exit;
        }
    }

    std::vector<std::string> KeptLines() const {
        std::ifstream file(ProgressFile(state));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    TemporaryFolder folder{"vekmc1-practice-"};
    fs::path state = folder / "state";
    PracticeRequest request;
};

// How long a group takes to send at the fixture's spacing, in ticks, from the end of its gap:
// each element with the gap after it, then the character gap of level 2.
double SendingTicks(const std::string& group) {
    double ticks = 0;
    for (const char character : group) {
        const std::string_view pattern = *morse::LookUp(std::string_view(&character, 1));
        for (const char element : pattern) ticks += element == '.' ? 2 : 5;
        ticks += 6;
    }
    return ticks;
}
constexpr double GroupGapTicks = 12;  // group spacing level 3

std::string Lower(std::string text) {
    for (char& character : text) character = static_cast<char>(std::tolower(character));
    return text;
}

// Five groups of lesson 2: four copied right (one in lower case, one corrected with
// Backspace), one with a character taken for another and one missed. 23 of 25 is 92%: passed.
TEST_F(PracticeTest, TypedAnswersAreScoredShownAndKept) {
    const std::vector<std::string> groups = Groups();
    const char other = groups[4][0] == 'K' ? 'M' : 'K';
    const std::string wrong = std::string(1, other) + groups[4].substr(1, 3);  // the last missed
    keys.Type("x");
    keys.Type(groups[0]);
    keys.Type(Lower(groups[1]));
    keys.Type(groups[2].substr(0, 2) + "E\b" + groups[2].substr(2));
    keys.Type(groups[3]);
    keys.Type(wrong + "\r");
    keys.Type("x");  // after the last group's check
    RunToWait();

    // The results screen.
    EXPECT_EQ(Inside(2), "                    Copy Practice: Results");
    EXPECT_EQ(Inside(4), "Lesson 2 of 40: KMU");
    EXPECT_EQ(Inside(5), "Groups: 5 of 5, 25 characters sent.");
    EXPECT_EQ(Inside(6), "Accuracy: 92% (23 right, 1 missed, 1 taken for another, 0 extra)");
    EXPECT_EQ(Inside(7).rfind("Effective speed: ", 0), 0u);
    EXPECT_EQ(Inside(8), "");
    EXPECT_EQ(Inside(9), "Accuracy by character:");
    EXPECT_EQ(Inside(10).substr(0, 2), "K ");
    EXPECT_EQ(Inside(11).substr(0, 2), "M ");
    EXPECT_EQ(Inside(12).substr(0, 2), "U ");
    EXPECT_EQ(Inside(22), std::string("Taken for another most often: ") + groups[4][0] + " as " +
                              other + " (1).");
    EXPECT_EQ(Inside(23), "Passed! The next session starts at lesson 3.");
    EXPECT_EQ(Inside(24), "Press any key to end...");

    // The line kept, read back.
    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ProgressHeader);
    EXPECT_EQ(lines[1].rfind("2026-01-02T03:04:05+0100 lesson=2 sent=25 right=23 ", 0), 0u)
        << lines[1];
    const std::optional<SessionRecord> kept = ParseRecord(lines[1]);
    ASSERT_TRUE(kept);
    Tally expected;
    for (int k = 0; k < 4; ++k) expected.Add(Align(groups[k], groups[k]));
    expected.Add(Align(groups[4], wrong));
    EXPECT_EQ(kept->Score, expected);
    EXPECT_GT(kept->Seconds, 0);
    EXPECT_GT(kept->WordsPerMinute, 0);
    EXPECT_EQ(LessonReached(History({*kept})), 3);
}

// In standard timing a group's marks sound too, the characters at the character speed and the
// gaps stretched to the effective speed (at 20/10 a character gap of 3ta/19 = 10.89 units, a
// group's pause of 7ta/19 = 25.42 with the character gap before it); the screen, the results
// and the line kept name both speeds. The scripted console's tick stands for the unit.
TEST_F(PracticeTest, StandardTimingSoundsTheMarksAndShowsAndKeepsBothSpeeds) {
    request.Set = ".E";
    request.Lesson.reset();
    request.Groups = 1;
    request.GroupSize = 4;
    request.Sound.Timing = console::Timing::Standard;
    request.Sound.Speed = 20;
    request.Sound.EffectiveSpeed = 10;
    const std::string group = Groups()[0];
    ASSERT_EQ(group, "...E");
    keys.Type("x" + group + "x");  // the marks are typed as they are
    RunToWait();
    std::string expected = "0x14.53";
    for (std::size_t k = 0; k < group.size(); ++k) {
        expected += group[k] == '.' ? " 950x1 0x1 950x3 0x1 950x1 0x1 950x3 0x1 950x1 0x1 950x3 "
                                    : " 950x1 ";
        expected += k + 1 < group.size() ? "0x10.89" : "0x25.42";
    }
    EXPECT_EQ(Heard(tone.Timeline()), expected);
    EXPECT_EQ(Inside(7), "Effective speed: 9 words per minute, characters at 20, spaced for 10");
    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(" timing=standard speed=20 effective=10 check="), std::string::npos)
        << lines[1];
    const std::optional<SessionRecord> kept = ParseRecord(lines[1]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Timing, console::Timing::Standard);
    EXPECT_EQ(kept->CharacterSpeed, 20);
    EXPECT_EQ(kept->EffectiveSpeed, 10);
}

// A set with a prosign's key sounds the prosign, shows its key beside the drill, and takes
// the key as the answer.
TEST_F(PracticeTest, AProsignIsSentAndAnsweredByItsKey) {
    request.Set = "<";
    request.Lesson.reset();
    request.Groups = 1;
    request.GroupSize = 1;
    request.Sound.Timing = console::Timing::Standard;
    std::string keysShown;
    console.WhenPresented([&](const console::Screen& screen) {
        if (keysShown.empty()) keysShown = RowText(screen, 5, 2, 20);
    });
    keys.Type("x<x");
    RunToWait();
    EXPECT_EQ(keysShown, "Prosigns: <SK> <   ");
    EXPECT_EQ(Heard(tone.Timeline()),
              "0x4 950x1 0x1 950x1 0x1 950x1 0x1 950x3 0x1 950x1 0x1 950x3 0x7");
    EXPECT_EQ(Inside(6), "Accuracy: 100% (1 right, 0 missed, 0 taken for another, 0 extra)");
}

TEST_F(PracticeTest, TheSessionScreenNamesTheSpeedsOfStandardTiming) {
    struct Case {
        std::optional<double> Effective;
        std::string Shown;  // row 4, to the frame
    };
    const Case cases[] = {
        {15, "Group 1 of 5" + std::string(27, ' ') + "Characters at 20 WPM, spaced for 15 WPM"},
        {{}, "Group 1 of 5" + std::string(28, ' ') + "Characters at 20 WPM, standard spacing"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Shown);
        ProgramRun run;
        request.Sound.Timing = console::Timing::Standard;
        request.Sound.Speed = 20;
        request.Sound.EffectiveSpeed = test.Effective;
        run.keys.Type("x");  // the first group waits for its answer when the keys run out
        EXPECT_THROW(RunPractice(request), ScriptExhausted);
        EXPECT_EQ(run.Inside(4), test.Shown);
        fs::remove_all(state);
    }
}

// The last lesson's 41 characters take a fourth column, narrower, where the counts give way;
// up to 36 the three columns keep their counts.
TEST(PracticeResultsTest, TheLastLessonsCharactersTakeAFourthColumn) {
    struct Case {
        int Lesson;
        std::vector<std::pair<int, std::string>> Cells;  // a column and the text that starts there
    };
    const Case cases[] = {
        {LastLesson, {{2, "K "}, {21, "I "}, {40, "H "}, {59, ". "}}},
        {35, {{2, "K "}, {28, "I "}, {54, "H "}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Lesson);
        ProgramRun run;
        Results results;
        results.Practised = LessonDrill(test.Lesson);
        for (const char character : results.Practised.Characters) {
            results.Score.Characters[character] = {10, 10, 0};
        }
        results.GroupsFinished = results.Groups = 9;
        ShowResults(results);
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);  // shows the screen
        for (const auto& [column, text] : test.Cells) {
            EXPECT_EQ(RowText(run.Screen(), 10, column, column + 1), text);
        }
        EXPECT_EQ(RowText(run.Screen(), 10, 14, 20), test.Lesson == 35 ? " 100% 1" : " 100%  ");
    }
}

// Each checked group shows under the sent one: right in the resting colours, what is wrong or
// missing in yellow on red, an extra character with a blank above it.
TEST_F(PracticeTest, TheAnswerIsLinedUpUnderTheSentGroup) {
    request.Groups = 3;
    const std::vector<std::string> groups = Groups();
    std::string extra = groups[1];
    extra.erase(1, 1);
    extra.insert(3, "E");
    // The third group waits for its answer when the keys run out.
    keys.Type("x" + groups[0].substr(0, 3) + "\r" + extra);
    RunToWait();
    const std::string dot = "\u2219";
    std::string sentRow = " " + groups[0] + std::string(7, ' ');
    std::string answerRow = " " + groups[0].substr(0, 3) + dot + dot + std::string(7, ' ');
    for (const Column& column : Align(groups[1], extra)) {
        sentRow += column.How == Mark::Extra ? ' ' : column.Sent;
        answerRow += column.How == Mark::Missed ? dot : std::string(1, column.Typed);
    }
    EXPECT_EQ(Inside(4), "Group 3 of 3");
    EXPECT_EQ(Inside(6), sentRow);
    EXPECT_EQ(Inside(7), answerRow);
    EXPECT_EQ(RowColours(Screen(), 7, 3, 7), "b1b1b1e4e4");
    EXPECT_EQ(Screen().CursorRow(), 7);
    EXPECT_EQ(Screen().CursorColumn(), 27);
    EXPECT_TRUE(Screen().CursorVisible());
}

// The sound of a group is the sender's, with the gaps of the spacing levels: the group gap
// before it, the character gap after each character. After the last group the group gap
// follows too, a pause in which its answer may still take a key, as before a next group.
TEST_F(PracticeTest, AGroupSoundsWithTheGapsOfItsSpacingLevels) {
    const struct {
        int Spacing;
        int GroupSpacing;
        const char* Gap;       // after each character, its last element's tick included
        const char* GroupGap;  // before the group
        const char* LastGap;   // the last character's gap and the pause after the group
    } cases[] = {
        {DefaultSpacing, DefaultGroupSpacing, "0x7", "0x12", "0x19"},
        {5, 1, "0x24", "0x1", "0x25"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Spacing);
        ProgramRun run;
        request.Set = "KM";
        request.Lesson.reset();
        request.Groups = 1;
        request.GroupSize = 2;
        request.Spacing = test.Spacing;
        request.GroupSpacing = test.GroupSpacing;
        const std::string group = Groups()[0];
        run.keys.Type("x" + group + "x");
        EXPECT_THROW(RunPractice(request), ScriptExhausted);
        std::string expected = test.GroupGap;
        for (std::size_t k = 0; k < group.size(); ++k) {
            expected += group[k] == 'K' ? " 950x4 0x1 950x1 0x1 950x4 " : " 950x4 0x1 950x4 ";
            expected += k + 1 < group.size() ? test.Gap : test.LastGap;
        }
        EXPECT_EQ(Heard(run.tone.Timeline()), expected);
        fs::remove_all(state);
    }
}

// F9 ends the groups and the results follow; F10 ends the program at once. Either way the
// groups finished are kept, and the one under way is not.
TEST_F(PracticeTest, EndedEarlyTheFinishedGroupsAreKept) {
    for (const std::string& ending : {key::F9, key::F10}) {
        SCOPED_TRACE(ending == key::F9 ? "F9" : "F10");
        ProgramRun run;
        request.Groups = 3;
        const std::vector<std::string> groups = Groups();
        run.keys.Type("x" + groups[0]);
        run.keys.Press(ending);
        if (ending == key::F9) {
            EXPECT_THROW(RunPractice(request), ScriptExhausted);
            EXPECT_EQ(run.Inside(5), "Groups: 1 of 3 (ended early), 5 characters sent.");
            EXPECT_EQ(run.Inside(6),
                      "Accuracy: 100% (5 right, 0 missed, 0 taken for another, 0 extra)");
            EXPECT_EQ(run.Inside(23),
                      "Not passed: 25 characters are needed. The next session "
                      "starts at lesson 1.");
        } else {
            const shell::ProgramExit exit = RunToEnd();
            EXPECT_EQ(exit.Status, 0);
            EXPECT_EQ(exit.Report, "");
        }
        const std::vector<std::string> lines = KeptLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[1].find(" lesson=2 sent=5 right=5 "), std::string::npos) << lines[1];
        fs::remove_all(state);
    }
}

// Nothing finished, nothing kept: F9 at the first prompt.
TEST_F(PracticeTest, ASessionEndedBeforeItsFirstGroupKeepsNothing) {
    keys.Press(key::F9);
    RunToWait();
    EXPECT_EQ(Inside(5), "Groups: 0 of 5 (ended early), 0 characters sent.");
    EXPECT_EQ(Inside(6), "");
    EXPECT_FALSE(fs::exists(state));
}

// The session runs and shows its results; the end says why the progress was not kept.
TEST_F(PracticeTest, WithNoPlaceToWriteTheResultsStillShowAndTheStatusIsOne) {
    std::ofstream(folder / "plain") << "not a folder";
    request.ProgressFolder = folder / "plain" / "vekmc1";
    request.Groups = 1;
    keys.Type("x" + Groups()[0] + "x");
    RunToWait();
    EXPECT_EQ(Inside(5), "Groups: 1 of 1, 5 characters sent.");
    EXPECT_EQ(Inside(8).rfind("Not kept: cannot make the folder ", 0), 0u) << Inside(8);
    keys.Type("x" + Groups()[0] + "xx");
    const shell::ProgramExit exit = RunToEnd();
    EXPECT_EQ(exit.Status, 1);
    EXPECT_EQ(exit.Report.rfind("vekmc1: the progress was not kept: cannot make the folder ", 0),
              0u)
        << exit.Report;
    EXPECT_EQ(exit.Report.find('\n'), std::string::npos);
}

// With no home folder (HOME unset or relative), the results say so in a line that fits: the
// longer reason first written for it was cut at the frame.
TEST_F(PracticeTest, WithNoHomeFolderTheResultsSaySoWhole) {
    request.ProgressFolder.clear();
    request.Groups = 1;
    keys.Type("x\rx");
    RunToWait();
    EXPECT_EQ(Inside(8),
              "Not kept: there is no home folder (HOME unset or relative; set VEKMC1_STATE)");
}

// A line that cannot be read is skipped, with a note at the end; the rest of the file still
// counts: here it has reached lesson 4, and a set session leaves it there.
TEST_F(PracticeTest, TheLessonReachedComesFromTheFileAndItsBadLinesAreNoted) {
    SessionRecord passed;
    passed.StartedAt = "2026-01-01T10:00:00+0100";
    passed.Lesson = 3;
    passed.Score.Characters['K'] = {30, 30, 0};
    fs::create_directories(state);
    std::ofstream(ProgressFile(state)) << ProgressHeader << "\n"
                                       << FormatRecord(passed) << "someone's note\n";
    request.Lesson.reset();
    request.Groups = 1;
    keys.Type("x");
    keys.Press(key::F9);
    RunToWait();
    EXPECT_EQ(Inside(4), "Lesson 4 of 40: KMURE");
    EXPECT_EQ(RowColours(Screen(), 4, 18, 22), "b1b1b1b1e1");  // the newest character marked

    ProgramRun set;
    request.Set = PracticeSet("ab5");
    set.keys.Type("x" + Groups()[0] + "xx");
    const shell::ProgramExit exit = RunToEnd();
    EXPECT_EQ(exit.Status, 0);
    EXPECT_EQ(exit.Report, "vekmc1: 1 line of '" + ProgressFile(state).string() +
                               "' could not be read and was skipped");
    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find(" set=AB5 "), std::string::npos) << lines[3];
    EXPECT_EQ(LessonReached(ReadProgressFile(ProgressFile(state)).Kept), 4);
}

// With lesson 5 reached, a review of lesson 2 that passes says so, and promises neither
// lesson 3 nor any other lower than the one reached; one that fails leaves it too.
TEST_F(PracticeTest, AReviewThatPassesDoesNotPromiseALowerLesson) {
    SessionRecord passed;
    passed.StartedAt = "2026-01-01T10:00:00+0100";
    passed.Lesson = 4;
    passed.Score.Characters['K'] = {30, 30, 0};
    const struct {
        const char* Name;
        bool Right;
        const char* Verdict;
    } cases[] = {
        {"passed", true,
         "Passed, as a review. The next session starts at lesson 5, the lesson reached."},
        {"failed", false, "Not passed: 90% is needed. The next session starts at lesson 5."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        ProgramRun run;
        fs::create_directories(state);
        std::ofstream(ProgressFile(state)) << ProgressHeader << "\n" << FormatRecord(passed);
        request.Lesson = 2;
        const std::vector<std::string> groups = Groups();
        run.keys.Type("x");
        for (const std::string& group : groups) run.keys.Type(test.Right ? group : "\r");
        run.keys.Type("x");
        EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(run.Screen());
        EXPECT_EQ(run.Inside(23), test.Verdict);
        EXPECT_EQ(LessonReached(ReadProgressFile(ProgressFile(state)).Kept), 5);
        fs::remove_all(state);
    }
}

// Once, the group's length of characters ended the answer: of MUUKKU typed for MUKKU the fifth
// key ended it and the last U was dropped without a word, so the extra character cost two.
TEST_F(PracticeTest, AnExtraCharacterTypedIsScoredAsOneExtra) {
    request.Groups = 1;
    const std::string sent = Groups()[0];
    const std::string typed = sent.substr(0, 2) + sent.substr(1);
    keys.Type("x");
    for (const char character : typed) keys.PressAt(ClockTick(14), std::string(1, character));
    keys.Type("x");
    RunToWait();
    EXPECT_EQ(Inside(6), "Accuracy: 100% (5 right, 0 missed, 0 taken for another, 1 extra)");
}

// Once, what was typed in the pause between two groups was dropped. Now it belongs to the
// answer it follows, unless Enter has ended that one: then it starts the next.
TEST_F(PracticeTest, KeysTypedBetweenGroupsBelongToAnAnswer) {
    request.Groups = 2;
    const std::vector<std::string> groups = Groups();
    const double pause = GroupGapTicks + SendingTicks(groups[0]) + GroupGapTicks / 2;
    const struct {
        const char* Name;
        std::string First;   // typed while the first group is sent
        std::string Pause;   // typed in the pause before the second
        std::string Second;  // typed while the second is sent
        const char* Accuracy;
    } cases[] = {
        {"after a whole answer, an extra of it", groups[0], "E", groups[1],
         "Accuracy: 100% (10 right, 0 missed, 0 taken for another, 1 extra)"},
        {"after Enter, the start of the next", groups[0] + "\r", groups[1].substr(0, 1),
         groups[1].substr(1), "Accuracy: 100% (10 right, 0 missed, 0 taken for another, 0 extra)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        ProgramRun run;
        const auto press = [&](double ticks, const std::string& text) {
            for (const char character : text) {
                run.keys.PressAt(ClockTick(static_cast<float>(ticks)), std::string(1, character));
            }
        };
        run.keys.Type("x");
        press(14, test.First);
        press(pause, test.Pause);
        press(pause + GroupGapTicks, test.Second);
        run.keys.Type("x");
        EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(run.Screen());
        EXPECT_EQ(run.Inside(6), test.Accuracy) << ScreenText(run.Screen());
        fs::remove_all(state);
    }
}

// Once, a group that played out without an answer (F9 at its answer) had its time counted but
// not its characters: group 1 answered and group 2 left showed half the speed of group 1 alone.
TEST_F(PracticeTest, TheEffectiveSpeedCountsTheSameGroupsOnBothSides) {
    std::string speeds[2];
    for (const int groups : {1, 2}) {
        SCOPED_TRACE(groups);
        ProgramRun run;
        request.Groups = groups;
        run.keys.Type("x" + Groups()[0]);
        // F9 once the second group has played out, or the key for the results.
        run.keys.Press(groups == 2 ? key::F9 : "x");
        EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(run.Screen());
        EXPECT_EQ(run.Inside(5).rfind("Groups: 1 of " + std::to_string(groups), 0), 0u);
        speeds[groups - 1] = run.Inside(7);
        fs::remove_all(state);
    }
    EXPECT_EQ(speeds[1], speeds[0]);
    EXPECT_EQ(speeds[0], "Effective speed: 14 words per minute");
}

// Five positions to a word let short characters closely spaced count faster than they are
// sent: at spacing 1, groups of E and I showed 65 words per minute at a character speed of
// 21.84. The words counted are at most one to each 50 dot lengths sent, the character speed.
TEST_F(PracticeTest, TheEffectiveSpeedNeverPassesTheCharacterSpeed) {
    request.Lesson.reset();
    request.Set = "EI";
    request.Groups = 1;
    request.Spacing = 1;
    request.GroupSpacing = 1;
    keys.Type("x" + Groups()[0] + "x");
    RunToWait();
    EXPECT_EQ(Inside(7), "Effective speed: 22 words per minute");
    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 2u);
    const std::optional<SessionRecord> kept = ParseRecord(lines[1]);
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(kept->WordsPerMinute, 21.8);  // 1.2 s over the 5/91 s of a dot
}

// A set of one character makes every group the same, which a learner might take for a fault:
// the start screen says so. A set of two says nothing.
TEST_F(PracticeTest, ASetOfOneCharacterIsNotedOnTheStartScreen) {
    request.Lesson.reset();
    const struct {
        const char* Set;
        int GroupSize;
        const char* Note;
    } cases[] = {
        {"K", 5, " A set of one character: every group is KKKKK."},
        {"5", 3, " A set of one character: every group is 555."},
        {"KM", 5, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Set);
        ProgramRun run;
        request.Set = test.Set;
        request.GroupSize = test.GroupSize;
        EXPECT_THROW(RunPractice(request), ScriptExhausted);
        EXPECT_EQ(run.Inside(6), " Press any key to start...");
        EXPECT_EQ(run.Inside(8), test.Note);
    }
}

// Once, the weights read the history, so after one more session the same seed gave other
// groups. Now a seeded session draws as if there were none: the same groups whatever came before.
TEST_F(PracticeTest, ASeedGivesTheSameGroupsWhateverTheHistory) {
    request.Groups = 1;
    std::string shown[2];
    for (const bool weak : {false, true}) {
        SCOPED_TRACE(weak ? "K weak in the history" : "no history");
        ProgramRun run;
        if (weak) {
            SessionRecord record;
            record.StartedAt = "2026-01-01T10:00:00+0100";
            record.Lesson = 1;
            record.Score.Characters['K'] = {100, 30, 70};
            fs::create_directories(state);
            std::ofstream(ProgressFile(state)) << ProgressHeader << "\n" << FormatRecord(record);
        }
        run.keys.Type("x\r");
        EXPECT_THROW(RunPractice(request), ScriptExhausted);
        shown[weak] = run.Inside(6);
        fs::remove_all(state);
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[0], " " + Groups()[0]);
}

// Once, "Press any key for the results..." showed while the hint row still said to type what
// is heard. After the last group the hint row says only what is left to do.
TEST_F(PracticeTest, AfterTheLastGroupTheHintRowNoLongerAsksForTyping) {
    request.Groups = 1;
    keys.Type("x");
    EXPECT_THROW(RunPractice(request), ScriptExhausted);
    EXPECT_EQ(Inside(24),
              "Type what you hear; Enter ends an answer. F9 ends the session, F10 quits.");
    ProgramRun last;
    last.keys.Type("x" + Groups()[0]);
    EXPECT_THROW(RunPractice(request), ScriptExhausted);
    EXPECT_EQ(last.Inside(23), "Press any key for the results...");
    EXPECT_EQ(last.Inside(24), "The groups are done. F10 quits.");
    EXPECT_EQ(RowColours(last.Screen(), 24, 22, 26), "e1e1e1e1b1");  // F10 marked, as before
}

}  // namespace
