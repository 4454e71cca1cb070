#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "modes/random_characters.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

constexpr std::string_view DefaultSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

// How often a note of exactly this form ("0x23") occurs in a timeline.
int CountNotes(const std::string& timeline, std::string_view note) {
    std::istringstream notes(timeline);
    int count = 0;
    for (std::string token; notes >> token;) count += token == note ? 1 : 0;
    return count;
}

// One whole-program run on the virtual clock.
struct RandomRun : ProgramRun {
    // Runs the program with the keys typed so far, until the script runs out: in the mode's
    // closing key wait, or at the menu when the mode was left.
    void Run(std::string_view commandLine = "") {
        EXPECT_THROW(RunProgram(commandLine), ScriptExhausted) << ScreenText(Screen());
    }

    // Row 7 as a pattern: "X" for a character of `set`, a blank for a blank, "?" otherwise.
    std::string Pattern(int row, std::string_view set, int from = 2, int to = 79) {
        std::string pattern;
        for (int column = from; column <= to; ++column) {
            const auto character = static_cast<char>(Screen().At(row, column).Character);
            if (character == ' ') {
                pattern += ' ';
            } else {
                pattern += set.find(character) != std::string_view::npos ? 'X' : '?';
            }
        }
        return pattern;
    }

    std::string Figure() { return RowText(Screen(), 15, 30, 79); }
};

std::string Padded(std::string text, std::size_t width = 78) {
    text.resize(width, ' ');
    return text;
}

std::string Groups(int whole, std::string_view rest = "") {
    std::string groups;
    for (int i = 0; i < whole; ++i) groups += "XXXXX ";
    return groups + std::string(rest);
}

// Menu keys B and J set a character gap of 6 ticks and a group gap of 23, so each character
// shows in the timeline as a "0x6" and each blank as a "0x23".
TEST(RandomCharactersTest, CountsAndGroupsLayOutRowSeven) {
    struct Case {
        std::string Name;
        std::string Answers;  // after the count: printing, groups (when asked), kind
        std::string Row5;
        std::string Row7;
    };
    const std::string groupsQuestion = "Would you like the letters in groups of 5? (Y/N):";
    const Case cases[] = {
        {"3: no groups question, no blank", "3\rYM", "", "XXX"},
        {"5: no groups question, a closing blank", "5\rYM", "", Groups(1)},
        {"6 in groups", "6\rYYM", groupsQuestion + "Y", Groups(1, "X")},
        {"65 in groups fill columns 2 to 79", "65\rYYM", groupsQuestion + "Y", Groups(13)},
        {"65 without groups", "65\rYNM", groupsQuestion + "N", std::string(65, 'X')},
        {"above 65 is capped at 65", "99\rYYM", groupsQuestion + "Y", Groups(13)},
        {"0 sends nothing", "0\rYM", "", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        RandomRun run;
        run.keys.Type("BJ4" + test.Answers);
        run.Run();
        EXPECT_EQ(RowText(run.Screen(), 5, 2, 79), Padded(test.Row5));
        EXPECT_EQ(run.Pattern(7, DefaultSet), Padded(test.Row7));
        const std::string timeline = run.tone.Timeline();
        EXPECT_EQ(CountNotes(timeline, "0x6"), std::count(test.Row7.begin(), test.Row7.end(), 'X'));
        EXPECT_EQ(CountNotes(timeline, "0x23"),
                  std::count(test.Row7.begin(), test.Row7.end(), ' '));
        EXPECT_EQ(RowText(run.Screen(), 15, 30, 30), " ");
        EXPECT_NE(run.Figure().find(" WORDS PER MINUTE"), std::string::npos);
        EXPECT_EQ(RowText(run.Screen(), 9, 2, 79), Padded(""));
        EXPECT_EQ(RowText(run.Screen(), 10, 2, 79), Padded(""));
        EXPECT_EQ(RowText(run.Screen(), 20, 2, 29), "Press any key to continue...");
        if (test.Row7.empty()) {
            EXPECT_EQ(timeline, "");
            EXPECT_EQ(run.Figure(), Padded(" 0 WORDS PER MINUTE", 50));
        }
    }
}

// A set of one letter makes every draw known, so the whole screen can be compared.
TEST(RandomCharactersTest, QuestionsAnswersAndFigureStandInTheirColumns) {
    RandomRun run;
    run.keys.Type("46\rYY");
    run.Run("e");
    EXPECT_EQ(ScreenText(run.Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                    Random Characters                                         ║\n"
              "║How many characters should I generate? (Max = 65):6                           ║\n"
              "║Print letters as generated? (Y/N): Y                                          ║\n"
              "║Would you like the letters in groups of 5? (Y/N):Y                            ║\n"
              "║                                                                              ║\n"
              "║EEEEE E                                                                       ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                             13 WORDS PER MINUTE                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║Press any key to continue...                                                  ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 21,1 hidden\n");
}

TEST(RandomCharactersTest, KindsDrawOnlyFromTheirPartOfTheDefaultSet) {
    struct Case {
        std::string Kind;
        std::string_view Allowed;
    };
    const Case cases[] = {
        {"L", DefaultSet.substr(0, 26)},
        {"N", DefaultSet.substr(26)},
        {"M", DefaultSet},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Kind);
        RandomRun run;
        run.keys.Type("465\rYN" + test.Kind);
        run.Run();
        EXPECT_EQ(RowText(run.Screen(), 6, 2, 65),
                  "Would you like [L] Letters, [N] Numbers or [M] Mixed? [L/N/M]: " + test.Kind);
        EXPECT_EQ(run.Pattern(7, test.Allowed), Padded(std::string(65, 'X')));
    }
    // Mixed reaches both the letters and the digits.
    RandomRun mixed;
    mixed.keys.Type("465\rYNM");
    mixed.Run();
    EXPECT_NE(mixed.Pattern(7, DefaultSet.substr(0, 26), 2, 66).find('X'), std::string::npos);
    EXPECT_NE(mixed.Pattern(7, DefaultSet.substr(26), 2, 66).find('X'), std::string::npos);
}

TEST(RandomCharactersTest, OtherSetSkipsTheKindQuestionAndDrawsOnlyFromIt) {
    RandomRun run;
    run.keys.Type("465\rYN");
    run.Run("eta");
    EXPECT_EQ(RowText(run.Screen(), 6, 2, 79), Padded(""));
    EXPECT_EQ(run.Pattern(7, "ETA", 2, 66), std::string(65, 'X'));
    EXPECT_EQ(RowText(run.Screen(), 20, 2, 29), "Press any key to continue...");
}

// With printing off a character shows as a full stop and a blank as a blank; a blank drawn
// from the set is a separator like any other, with the group gap. The letters shown afterwards
// stand on row 10 in the same columns.
TEST(RandomCharactersTest, SetWithABlankAndPrintingOffShowTheLettersAfterwards) {
    RandomRun run;
    run.keys.Type("BJ465\rNNY");
    run.Run("E T");
    const std::string dots = RowText(run.Screen(), 7, 2, 66);
    const std::string letters = RowText(run.Screen(), 10, 2, 66);
    EXPECT_EQ(RowText(run.Screen(), 9, 2, 29), "See the letters now? (Y/N):Y");
    EXPECT_EQ(run.Pattern(7, ".", 67, 79), Padded("", 13));
    EXPECT_EQ(run.Pattern(10, "ET", 67, 79), Padded("", 13));
    int blanks = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        SCOPED_TRACE(i + 2);
        if (dots[i] == ' ') {
            ++blanks;
            EXPECT_EQ(letters[i], ' ');
        } else {
            EXPECT_EQ(dots[i], '.');
            EXPECT_TRUE(letters[i] == 'E' || letters[i] == 'T') << letters[i];
        }
    }
    EXPECT_GT(blanks, 0) << "the run should draw a blank";
    EXPECT_EQ(CountNotes(run.tone.Timeline(), "0x23"), blanks);
    EXPECT_EQ(CountNotes(run.tone.Timeline(), "0x6"), 65 - blanks);
    EXPECT_EQ(RowText(run.Screen(), 20, 2, 29), "Press any key to continue...");
}

TEST(RandomCharactersTest, DecliningTheLettersGoesStraightToTheClosingPrompt) {
    RandomRun run;
    run.keys.Type("412\rNYMN");
    run.Run();
    EXPECT_EQ(RowText(run.Screen(), 7, 2, 16), "..... ..... .. ");
    EXPECT_EQ(RowText(run.Screen(), 9, 2, 30), "See the letters now? (Y/N):N ");
    EXPECT_EQ(RowText(run.Screen(), 10, 2, 79), Padded(""));
    EXPECT_EQ(RowText(run.Screen(), 20, 2, 29), "Press any key to continue...");
}

// Every character of the set "E" is a dot, 2 ticks. Menu key A gives a character gap of 1 tick,
// G a group gap of 6. The end reading is taken as the last
// gap is queued, when the last character's dot is ending, so 65 in groups (78 positions) are
// timed over 65 x 2 + 64 x 1 + 12 x 6 = 266 ticks, 14.6 seconds: 78 / 5 / 14.6 x 60 = 64.04.
// Across midnight the time of day starts again at 0, and the day crossed must be counted.
TEST(RandomCharactersTest, FigureComesFromTheTimedSendingAlsoAcrossMidnight) {
    struct Case {
        std::string Name;
        double TimeOfDay;
    };
    const Case cases[] = {
        {"at noon", 12 * 3600.0},
        {"five seconds before midnight", 86400.0 - 5.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        RandomRun run;
        run.clock.SetTimeOfDay(test.TimeOfDay);
        run.keys.Type("AG465\rYY");
        run.Run("E");
        EXPECT_EQ(run.Figure(), Padded(" 64 WORDS PER MINUTE", 50));
    }
}

TEST(RandomCharactersTest, FigureCountsFivePositionsToAWordWithHalvesToEven) {
    struct Case {
        float Positions;
        double Start;
        double End;
        long long Figure;
    };
    const Case cases[] = {
        {78, 43200.0, 43252.0, 18},  // 18.0
        {6, 100.0, 116.0, 4},        // 4.5 goes down to the even 4
        {11, 100.0, 124.0, 6},       // 5.5 goes up to the even 6
        {65, 0.0, 24.0, 32},         // 32.5
        {78, 86380.0, 32.0, 18},     // across midnight: 52 seconds, not a negative time
        {3, 500.0, 500.0, 0},        // no time at all
        {0, 500.0, 500.0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << test.Positions << " from " << test.Start << " to " << test.End);
        EXPECT_EQ(modes::WordsPerMinuteFigure(test.Positions, test.Start, test.End), test.Figure);
    }
}

// F9 at tick 100, in the middle of the sending, returns to the menu: the sending stops and no
// figure is shown; only what was queued by then still plays.
TEST(RandomCharactersTest, F9MidSendingReturnsToTheMenuWithoutAFigure) {
    RandomRun run;
    run.keys.Type("465\rYYM");
    run.keys.PressAt(ClockTick(100.0f), key::F9);
    run.Run();
    EXPECT_EQ(RowText(run.Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    EXPECT_EQ(run.Screen().CursorRow(), 12);
    EXPECT_EQ(run.Screen().CursorColumn(), 24);
    const auto& notes = run.tone.Notes();
    ASSERT_FALSE(notes.empty());
    const std::int64_t lastEnd = notes.back().Start + notes.back().Frames;
    // The whole sending would take well over 1000 ticks; it stops within about one element.
    EXPECT_LT(static_cast<double>(lastEnd) / (FakeTone::SampleRate * 5.0 / 91.0), 110.0)
        << run.tone.Timeline();
}

}  // namespace
