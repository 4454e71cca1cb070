#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/setup_error.h"
#include "practice/koch.h"
#include "practice/material_kind.h"
#include "program/options.h"

namespace {

using program::Action;

program::Options Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "vekmc1");
    return program::ParseOptions(static_cast<int>(words.size()), words.data());
}

// The one line a refused command line gives, or "" when it is taken.
std::string Refusal(std::vector<const char*> words) {
    try {
        Parse(std::move(words));
    } catch (const console::SetupError& error) {
        return error.Message;
    }
    return "";
}

// The drills sound in standard timing, the race from 20 WPM and instant recognition at 25,
// unless the command line says otherwise.
TEST(DrillOptionsTest, TheDrillsTakeTheirOwnDefaultsAndTheirOptions) {
    struct Case {
        std::vector<const char*> Words;
        Action What;
        double Speed;
        console::Timing Timing;
        bool Words_;
        std::optional<int> Lesson;
        std::optional<std::string> Set;
    };
    const auto standard = console::Timing::Standard;
    const Case cases[] = {
        {{"--race"}, Action::Race, 20, standard, false, {}, {}},
        {{"--race", "--words", "--speed", "32.5"}, Action::Race, 32.5, standard, true, {}, {}},
        {{"--race", "--timing", "program"},
         Action::Race,
         20,
         console::Timing::Program,
         false,
         {},
         {}},
        {{"--instant"}, Action::Instant, 25, standard, false, {}, {}},
        {{"--instant", "--lesson", "7", "--speed=40"}, Action::Instant, 40, standard, false, 7, {}},
        {{"--instant", "--set", "k m 5"}, Action::Instant, 25, standard, false, {}, "KM5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Words.back());
        ASSERT_EQ(Refusal(test.Words), "");
        const program::Options options = Parse(test.Words);
        EXPECT_EQ(options.What, test.What);
        EXPECT_EQ(options.Sound.Speed, test.Speed);
        EXPECT_EQ(options.Sound.Timing, test.Timing);
        EXPECT_EQ(options.Material == practice::Material::Words, test.Words_);
        EXPECT_EQ(options.Lesson, test.Lesson);
        EXPECT_EQ(options.Set, test.Set);
    }
    // Without the drills nothing of the trainer's defaults changes.
    EXPECT_EQ(Parse({}).Sound.Timing, console::Timing::Program);
    EXPECT_FALSE(Parse({}).Sound.Speed);
}

TEST(DrillOptionsTest, EveryBadValueIsOneLineNamingTheValidForm) {
    const std::string last = std::to_string(practice::LastLesson);
    struct Case {
        std::vector<const char*> Words;
        std::string Says;  // the whole line, before "(see vekmc1 --help)"
    };
    const Case cases[] = {
        {{"--race", "--speed", "4"}, "--speed takes words per minute from 5 to 100, not '4'"},
        {{"--race", "--speed", "fast"}, "--speed takes words per minute from 5 to 100, not 'fast'"},
        {{"--race", "--speed", ""}, "--speed takes words per minute from 5 to 100, not ''"},
        {{"--race", "--speed"}, "--speed needs a value"},
        {{"--race", "--speed", "20", "--speed", "22"}, "--speed is given more than once"},
        {{"--race", "--words", "--words"}, "--words is given more than once"},
        {{"--race", "--race"}, "--race is given more than once"},
        {{"--race=1"}, "--race takes no value"},
        {{"--words"}, "--words goes with --practice or --race"},
        {{"--instant", "--words"}, "--words goes with --practice or --race"},
        {{"--race", "--lesson", "3"}, "--lesson goes with --practice or --instant"},
        {{"--race", "--farnsworth", "10"},
         "--farnsworth goes with the trainer, --practice, --render or --render-random"},
        {{"--instant", "--groups", "3"}, "--groups goes with --practice"},
        {{"--instant", "--lesson", "0"},
         "--lesson takes a whole number from 1 to " + last + ", not '0'"},
        {{"--instant", "--lesson", "x"},
         "--lesson takes a whole number from 1 to " + last + ", not 'x'"},
        {{"--instant", "--set", "K#"},
         "--set takes the characters to practise: letters A to Z, figures 0 to 9, the marks . = , "
         "/ "
         "? and the prosigns' keys + ( <, not '#'"},
        {{"--instant", "--lesson", "3", "--set", "K"},
         "--instant takes --lesson N or --set CHARS, not both"},
        {{"--instant", "--seed", "-1"},
         "--seed takes a whole number from 0 to 4294967295, not '-1'"},
        {{"--race", "--instant"},
         "only one of --practice, --progress, --race, --instant, --render and --render-random "
         "at a time"},
        {{"--race", "abc"},
         "a character set goes only with the trainer or --render-random, not "
         "'abc'"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        EXPECT_EQ(Refusal(test.Words), "vekmc1: " + test.Says + " (see vekmc1 --help)");
    }
}

TEST(DrillOptionsTest, TheHelpNamesTheDrills) {
    const std::string help = program::HelpText();
    for (const char* text :
         {"vekmc1 --race [--words] [--speed START]",
          "vekmc1 --instant [--lesson N | --set CHARS] [--speed WPM]",
          "  --race             50 callsigns", "(default 20)", "  --words  ", "(default 25)"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

}  // namespace
