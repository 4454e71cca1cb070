#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/key_mapping.h"
#include "console/setup_error.h"
#include "practice/koch.h"
#include "program/command_line.h"
#include "program/options.h"
#include "program/start.h"
#include "shell/settings.h"
#include "support/scoped_environment.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;

struct StartRun : ProgramRun {
    // The set the program starts with, as the menu's row 9 shows it.
    std::string SetShown(const std::string& commandLine) {
        EXPECT_THROW(RunProgram(commandLine), ScriptExhausted);
        const std::string row = RowText(Screen(), 9, 2, 79);
        const std::string head = "5) New Random Character Set (Currently: ";
        if (row.rfind(head, 0) != 0) return "row 9: " + row;
        std::string set = row.substr(head.size());
        set.erase(set.find_last_not_of(' ') + 1);
        return set;
    }
};

program::Options Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "vekmc1");
    return program::ParseOptions(static_cast<int>(words.size()), words.data());
}

std::string Text(std::vector<const char*> words) { return Parse(std::move(words)).CommandLine; }

// The one line a refused command line gives, or "" when it is taken.
std::string Refusal(std::vector<const char*> words) {
    try {
        Parse(std::move(words));
    } catch (const console::SetupError& error) {
        return error.Message;
    }
    return "";
}

TEST(CommandLineTest, WordsAreJoinedWithSingleBlanks) {
    EXPECT_EQ(Text({}), "");
    EXPECT_EQ(Text({"abc"}), "abc");
    EXPECT_EQ(Text({"ab", "cd", "e"}), "ab cd e");
    EXPECT_EQ(Text({"", "x"}), " x");
    EXPECT_EQ(Text({" a ", "b"}), " a  b");
}

TEST(CommandLineTest, TextGivesTheCharacterSet) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
    struct Case {
        std::string CommandLine;
        std::string Set;
    };
    const Case cases[] = {
        {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {"  xyz12", "XYZ12)"},
        {"   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {forty, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789)"},
        {"  " + forty, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789)"},  // blanks go before the cut
        {"a b, c.  ", "A B, C.  )"},                              // inner and trailing blanks stay
        {"{z}~`@", "{Z}~`@)"},                                    // only a to z change
        {"--HELP", "--HELP)"},
        {" --version", "--VERSION)"},
        {"XYZ12\r", "XYZ12)"},  // a start file's line end, run by a Unix shell
        {"\r", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {"  \r", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.CommandLine);
        StartRun run;
        EXPECT_EQ(run.SetShown(test.CommandLine), test.Set);
    }
}

// An F9 pressed as the program starts is acted on at start-up's first step boundary, which
// goes straight to the menu: the set must have been taken from the command line by then.
// An F9 pressed as the program starts acts at start-up's first step boundary; the set and the
// resting colours are taken before it, so the menu it brings looks as it always does.
TEST(CommandLineTest, F9AsTheProgramStartsKeepsTheCommandLineSetAndTheColours) {
    StartRun run;
    run.keys.PressAt(ClockTick(0), key::F9);
    EXPECT_EQ(run.SetShown("xyz12"), "XYZ12)");
    EXPECT_EQ(RowColours(run.Screen(), 1, 1, 3), "b1b1b1");
    EXPECT_EQ(RowColours(run.Screen(), 4, 2, 4), "b1b1b1");
}

TEST(CommandLineTest, OnlyOneTrailingCarriageReturnIsDropped) {
    EXPECT_EQ(program::CharacterSetFromCommandLine("ab\r\r"), "AB\r");
    EXPECT_EQ(program::CharacterSetFromCommandLine("a\rb"), "A\rB");
    EXPECT_EQ(program::CharacterSetFromCommandLine(std::string(36, 'k') + "\r"),
              std::string(36, 'K'));
}

TEST(CommandLineTest, OptionsAreLowerCaseWordsAndTheRestIsTheSet) {
    using program::Action;
    struct Case {
        std::vector<const char*> Words;
        Action What;
        std::string CommandLine;
    };
    const Case cases[] = {
        {{"--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"abc", "--help"}, Action::Help, ""},
        {{"--HELP"}, Action::Trainer, "--HELP"},
        {{"--Version"}, Action::Trainer, "--Version"},
        {{" --help"}, Action::Trainer, " --help"},
        {{"--help\r"}, Action::Trainer, "--help\r"},
        {{"-h"}, Action::Trainer, "-h"},
        {{"--"}, Action::Trainer, "--"},
        {{"ab", "--pitch", "600", "cd"}, Action::Trainer, "ab cd"},
        {{"--pitch=600", "ab"}, Action::Trainer, "ab"},
        {{"--practice", "--lesson", "3"}, Action::Practice, ""},
        {{"--progress"}, Action::Progress, ""},
        {{"--render", "-", "-o", "a.wav"}, Action::Render, ""},
        {{"--render-random", "50", "--output=a.ogg", "eta"}, Action::RenderRandom, "eta"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Words.empty() ? "" : test.Words.front());
        const program::Options options = Parse(test.Words);
        EXPECT_EQ(options.What, test.What);
        EXPECT_EQ(options.CommandLine, test.CommandLine);
    }
    EXPECT_NE(program::VersionText().find("vekmc1 "), std::string_view::npos);
    for (const std::string& text : {std::string(program::VersionText()), program::HelpText()}) {
        EXPECT_NE(text.find("GPL-2.0-or-later"), std::string_view::npos) << text;
    }
}

TEST(CommandLineTest, ValuesAreTakenWithinTheirRanges) {
    const program::Options options =
        Parse({"--practice", "--lesson", "35", "--group-size=1", "--groups", "2", "--spacing", "5",
               "--group-spacing", "1", "--seed", "4294967295", "--pitch", "2000", "--volume", "1",
               "--speed", "21.84"});
    EXPECT_EQ(options.Lesson, 35);
    EXPECT_EQ(options.GroupSize, 1);
    EXPECT_EQ(options.Groups, 2);
    EXPECT_EQ(options.Spacing, 5);
    EXPECT_EQ(options.GroupSpacing, 1);
    EXPECT_EQ(options.Seed, 4294967295u);
    EXPECT_EQ(options.Sound.Pitch, 2000);
    EXPECT_EQ(options.Sound.Volume, 1);
    EXPECT_DOUBLE_EQ(*options.Sound.Speed, 21.84);
    // A set keeps the characters that sound, upper-cased, once each.
    EXPECT_EQ(Parse({"--practice", "--set", "h s h5"}).Set, "HS5");
    const program::Options plain = Parse({});
    EXPECT_EQ(plain.Sound.Pitch, 950);
    EXPECT_EQ(plain.Sound.Volume, 100);
    EXPECT_FALSE(plain.Sound.Speed.has_value());
}

TEST(CommandLineTest, RefusalsNameTheValidForm) {
    struct Case {
        std::vector<const char*> Words;
        const char* Says;  // a part of the one line
    };
    const Case cases[] = {
        {{"--colour"}, "there is no option '--colour'"},
        {{"--pitch", "199"}, "--pitch takes a whole number from 200 to 2000 Hz, not '199'"},
        {{"--pitch", "2001"}, "from 200 to 2000 Hz"},
        {{"--pitch", "9x"}, "not '9x'"},
        {{"--pitch"}, "--pitch needs a value"},
        {{"--volume", "0"}, "from 1 to 100 percent"},
        {{"--speed", "4.9"}, "--speed takes words per minute from 5 to 100"},
        {{"--speed", "nan"}, "from 5 to 100"},
        {{"--practice", "--lesson", "41"}, "--lesson takes a whole number from 1 to 40"},
        {{"--practice", "--lesson", "0"}, "from 1 to 40"},
        {{"--practice", "--groups", "0"}, "--groups takes a whole number from 1"},
        {{"--practice", "--group-size", "-1"}, "--group-size takes a whole number from 1"},
        {{"--practice", "--spacing", "6"}, "--spacing takes a whole number from 1 to 5"},
        {{"--lesson", "3"}, "--lesson goes with --practice"},
        {{"--spacing", "3"}, "--spacing goes with --practice, --render or --render-random"},
        {{"--progress", "--pitch", "600"}, "--pitch goes with the trainer"},
        {{"--practice", "--render", "a"}, "only one of"},
        {{"--render", "a"}, "a render needs -o OUTPUT"},
        {{"--practice", "abc"}, "a character set goes only with"},
        {{"--practice=1"}, "--practice takes no value"},
        {{"--practice", "--set", "!"}, "--set takes the characters to practise: letters A to Z"},
        {{"--practice", "--set="}, "not ''"},
        {{"--practice", "--set", "ab", "--lesson", "2"}, "--lesson N or --set CHARS, not both"},
        {{"-o"}, "-o needs a value"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        const std::string said = Refusal(test.Words);
        EXPECT_NE(said.find(test.Says), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        EXPECT_EQ(said.rfind("vekmc1: ", 0), 0u) << said;
    }
}

// Standard timing and its Farnsworth spacing on every screen and in renders; the spacing
// levels are the program's own gaps, and Farnsworth cannot reach above the character speed,
// which without --speed is a dot to a tick, 21.84 words per minute.
TEST(CommandLineTest, TimingAndFarnsworthGoWithTheirOwnGapsOnly) {
    using console::Timing;
    struct Taken {
        std::vector<const char*> Words;
        Timing Expected;
        std::optional<double> Speed;
        std::optional<double> Effective;
    };
    const Taken taken[] = {
        {{}, Timing::Program, {}, {}},
        {{"--timing", "program"}, Timing::Program, {}, {}},
        {{"--timing=standard"}, Timing::Standard, {}, {}},
        {{"--timing", "standard", "--farnsworth", "21.84"}, Timing::Standard, {}, 21.84},
        {{"--render", "a", "-o", "a.wav", "--timing", "standard", "--speed", "20", "--farnsworth",
          "10"},
         Timing::Standard,
         20,
         10},
        {{"--render-random", "9", "-o", "a.wav", "--spacing", "2", "--timing", "program"},
         Timing::Program,
         {},
         {}},
        // Copy practice: standard timing at 20 and 15 unless told otherwise.
        {{"--practice"}, Timing::Standard, 20, 15},
        {{"--practice", "--speed", "25"}, Timing::Standard, 25, 15},
        {{"--practice", "--speed", "12"}, Timing::Standard, 12, {}},
        {{"--practice", "--farnsworth", "10"}, Timing::Standard, 20, 10},
        {{"--practice", "--farnsworth", "20"}, Timing::Standard, 20, 20},
        {{"--practice", "--spacing", "2"}, Timing::Program, {}, {}},
        {{"--practice", "--timing", "program", "--speed", "18"}, Timing::Program, 18, {}},
    };
    for (const Taken& test : taken) {
        std::string words;
        for (const char* word : test.Words) words += std::string(word) + " ";
        SCOPED_TRACE(words);
        ASSERT_EQ(Refusal(test.Words), "");
        const program::Options options = Parse(test.Words);
        EXPECT_EQ(options.Sound.Timing, test.Expected);
        EXPECT_EQ(options.Sound.Speed, test.Speed);
        EXPECT_EQ(options.Sound.EffectiveSpeed, test.Effective);
    }
    struct Refused {
        std::vector<const char*> Words;
        std::string Says;  // the whole line
    };
    const std::string above =
        "vekmc1: --farnsworth takes an effective speed up to the character speed, ";
    const Refused refused[] = {
        {{"--timing", "Standard"}, "vekmc1: --timing takes standard or program, not 'Standard'"},
        {{"--timing="}, "vekmc1: --timing takes standard or program, not ''"},
        {{"--timing", "standard", "--farnsworth", "22"},
         above + "21.84 words per minute, not '22'"},
        {{"--timing", "standard", "--speed", "12", "--farnsworth=12.5"},
         above + "12 words per minute, not '12.5'"},
        {{"--timing", "standard", "--farnsworth", "4"},
         "vekmc1: --farnsworth takes words per minute from 5 to 100, not '4'"},
        {{"--farnsworth", "10"}, "vekmc1: --farnsworth goes with --timing standard"},
        {{"--timing", "program", "--farnsworth", "10"},
         "vekmc1: --farnsworth goes with --timing standard"},
        {{"--render", "a", "-o", "a.wav", "--timing", "standard", "--farnsworth", "10",
          "--group-spacing", "2"},
         "vekmc1: --farnsworth goes with standard timing, not with --spacing or --group-spacing"},
        {{"--render", "a", "-o", "a.wav", "--timing", "standard", "--spacing", "2"},
         "vekmc1: --spacing sets a gap of the program's own timing: it goes with --timing "
         "program"},
        {{"--timing", "standard", "--timing", "standard"},
         "vekmc1: --timing is given more than once"},
        {{"--progress", "--timing", "standard"},
         "vekmc1: --timing goes with the trainer, --practice, --race, --instant, --render or "
         "--render-random"},
        {{"--practice", "--farnsworth", "25"}, above + "20 words per minute, not '25'"},
        {{"--practice", "--speed", "12", "--farnsworth", "15"},
         above + "12 words per minute, not '15'"},
        {{"--practice", "--group-spacing", "2", "--timing", "standard"},
         "vekmc1: --group-spacing sets a gap of the program's own timing: it goes with --timing "
         "program"},
        {{"--practice", "--spacing", "2", "--farnsworth", "10"},
         "vekmc1: --farnsworth goes with standard timing, not with --spacing or --group-spacing"},
    };
    for (const Refused& test : refused) {
        SCOPED_TRACE(test.Says);
        EXPECT_EQ(Refusal(test.Words), test.Says + " (see vekmc1 --help)");
    }
}

// Regression: a repeated option took the last value without a word, a set character that does
// not sound was dropped, and "-o" outside a render started the trainer with the set "-O X.WAV".
// Each is now one line naming the option or the character, and exit status 2.
TEST(CommandLineTest, RepeatsSilentSetCharactersAndAStrayOutputAreRefusedByName) {
    struct Case {
        std::vector<const char*> Words;
        std::string Says;  // the whole line
    };
    const std::string setTakes =
        "vekmc1: --set takes the characters to practise: letters A to Z, figures 0 to 9, the "
        "marks . = , / ? and the prosigns' keys + ( <, not ";
    const Case cases[] = {
        {{"--practice", "--lesson", "3", "--lesson", "4"},
         "vekmc1: --lesson is given more than once"},
        {{"--practice", "--set", "KM", "--set", "MU"}, "vekmc1: --set is given more than once"},
        {{"--render", "a", "-o", "a.wav", "--output=b.wav"},
         "vekmc1: --output is given more than once"},
        {{"--pitch", "600", "ab", "--pitch=700"}, "vekmc1: --pitch is given more than once"},
        {{"--practice", "--practice"}, "vekmc1: --practice is given more than once"},
        {{"--practice", "--set", "K!"}, setTakes + "'!'"},
        {{"--practice", "--set", "\u00c4B"}, setTakes + "'\u00c4'"},
        {{"--practice", "--set", "K>M"}, setTakes + "'>'"},
        {{"--practice", "--set", "KM\t"}, setTakes + "'\\x09'"},
        {{"-o", "x.wav"}, "vekmc1: -o goes with --render or --render-random"},
        {{"ab", "-o", "x.wav"}, "vekmc1: -o goes with --render or --render-random"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        EXPECT_EQ(Refusal(test.Words), test.Says + " (see vekmc1 --help)");
    }
    // Blanks part the characters of a set; --help still answers whatever else is given.
    EXPECT_EQ(Parse({"--practice", "--set", "k m"}).Set, "KM");
    EXPECT_EQ(Parse({"--help", "--help"}).What, program::Action::Help);
}

// The help names each option's range and default as the command line takes them.
TEST(CommandLineTest, TheHelpNamesTheRangesAndDefaultsTheOptionsTake) {
    struct Case {
        std::vector<const char*> Context;  // an action the option goes with
        const char* Option;
        bool RangeShown;
        std::optional<double> Default;  // as the help gives it and the option is left at
        std::function<double(const program::Options&)> Taken;
    };
    const std::vector<const char*> practising = {"--practice"};
    const std::vector<const char*> rendering = {"--render", "a", "-o", "a.mp3"};
    const Case cases[] = {
        {practising, "--lesson", true, {}, {}},
        {practising, "--group-size", true, 5, [](const auto& o) { return o.GroupSize; }},
        {practising, "--groups", true, 20, [](const auto& o) { return o.Groups; }},
        {practising, "--spacing", true, {}, {}},
        {practising, "--group-spacing", true, {}, {}},
        {rendering, "--bitrate", true, {}, {}},
        {rendering, "--rate", false, 48000, [](const auto& o) { return o.Sound.Rate; }},
        {{}, "--pitch", true, 950, [](const auto& o) { return o.Sound.Pitch; }},
        {{}, "--volume", true, 100, [](const auto& o) { return o.Sound.Volume; }},
        {{}, "--speed", true, {}, {}},
        {{}, "--farnsworth", true, {}, {}},
    };
    const std::string help = program::HelpText();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Option);
        const std::size_t start = help.find(std::string("  ") + test.Option + " ");
        ASSERT_NE(start, std::string::npos);
        const std::string line = help.substr(start, help.find('\n', start) - start);
        std::vector<const char*> words = test.Context;
        words.push_back(test.Option);
        words.push_back("x");
        const std::string refusal = Refusal(words);
        std::smatch range;
        ASSERT_TRUE(std::regex_search(refusal, range, std::regex("from (\\d+ to \\d+)")));
        if (test.RangeShown) {
            EXPECT_NE(line.find(range[1].str()), std::string::npos) << line << "\n" << refusal;
        }
        if (test.Default) {
            std::ostringstream shown;
            shown << "(default " << *test.Default << ")";
            EXPECT_NE(line.find(shown.str()), std::string::npos) << line;
            words.resize(words.size() - 2);
            EXPECT_EQ(test.Taken(Parse(words)), *test.Default);
        }
    }
    EXPECT_TRUE(
        Refusal({"--practice", "--lesson", std::to_string(practice::LastLesson).c_str()}).empty());
    EXPECT_FALSE(
        Refusal({"--practice", "--lesson", std::to_string(practice::LastLesson + 1).c_str()})
            .empty());
}

// A character on the command line is taken into the code page as the same character typed
// into the set editor; the command line used to keep the bytes of its encoding, so that "é1"
// gave a set of three characters.
TEST(CommandLineTest, CharactersAreTakenAsTheKeyboardTakesThem) {
    const ScopedEnvironment utf8("LC_ALL", "C.UTF-8");  // the user's encoding
    struct Case {
        const char* Word;
        std::string Typed;  // the key text the same characters give when typed
    };
    const Case cases[] = {
        {"\u00e91", console::KeyTextFor(U'\u00e9') + "1"},
        {"\u2591\u00c7\u03c0", console::KeyTextFor(U'\u2591') + console::KeyTextFor(U'\u00c7') +
                                   console::KeyTextFor(U'\u03c0')},
        {"\u20ac1", "1"},  // no such character in the code page: dropped, as a typed one is
        {"a\xff"
         "b",
         "a\xff"
         "b"},  // not a character of the encoding: the byte as it is
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Word);
        EXPECT_EQ(Text({test.Word}), test.Typed);
    }
    EXPECT_EQ(console::KeyTextFor(U'\u20ac'), "");
    EXPECT_EQ(program::CharacterSetFromCommandLine(Text({"\u00e91"})).size(), 2u);
}

TEST(CommandLineTest, SoundAndRenderRangesAtTheirEdges) {
    struct Case {
        const char* Option;
        const char* Value;
        bool Taken;
    };
    const Case cases[] = {
        {"--pitch", "200", true},     {"--pitch", "199", false},   {"--pitch", "2000", true},
        {"--pitch", "2001", false},   {"--pitch", "950.5", false}, {"--volume", "1", true},
        {"--volume", "0", false},     {"--volume", "100", true},   {"--volume", "101", false},
        {"--speed", "5", true},       {"--speed", "4.99", false},  {"--speed", "100", true},
        {"--speed", "100.01", false}, {"--speed", "21.84", true},  {"--speed", "inf", false},
        {"--speed", "30wpm", false},  {"--speed", "", false},      {"--rate", "8000", true},
        {"--rate", "7999", false},    {"--rate", "192000", true},  {"--rate", "192001", false},
        {"--bitrate", "6", true},     {"--bitrate", "5", false},   {"--bitrate", "320", true},
        {"--bitrate", "321", false},  {"--bitrate", "16k", false}, {"--quality", "0", true},
        {"--quality", "10", true},    {"--quality", "6.5", true},  {"--quality", "-0.1", false},
        {"--quality", "10.5", false}, {"--quality", "q7", false},  {"--split", "1", true},
        {"--split", "0", false},      {"--split", "1440", true},   {"--split", "1441", false},
        {"--jobs", "1", true},        {"--jobs", "0", false},      {"--jobs", "1024", true},
        {"--jobs", "1025", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.Option) + " " + test.Value);
        const std::string said =
            Refusal({"--render", "book.txt", "-o", "book.mp3", test.Option, test.Value});
        EXPECT_EQ(said.empty(), test.Taken) << said;
        if (!test.Taken) {
            EXPECT_NE(said.find(std::string(test.Option) + " takes "), std::string::npos);
        }
    }
    const program::Options rendering = Parse(
        {"--render-random", "12", "-o", "x.mp3", "--rate", "11025", "--bitrate", "16", "eta"});
    EXPECT_EQ(rendering.Sound.Rate, 11025);
    EXPECT_EQ(rendering.Bitrate, 16);
    EXPECT_EQ(rendering.CommandLine, "eta");
    EXPECT_NE(Refusal({"--bitrate", "16"}).find("--bitrate goes with --render or --render-random"),
              std::string::npos);
    EXPECT_NE(Refusal({"--render-random", "5", "-o", "x.wav", "--chapters"})
                  .find("--chapters goes with --render"),
              std::string::npos);
    EXPECT_TRUE(
        Parse({"--render", "b.txt", "-o", "b.mp3", "--chapters", "--split", "30"}).Chapters);
}

// Run with sh, start.bat must give back exactly the set that was saved and run nothing else:
// each printable character inside a set, doubled and at its end, and one beyond ASCII. The
// line ends with CR LF, and the CR stays on the last argument. A stand-in vekmc1 on the path
// records the arguments sh hands over; any other command the file ran would leave a file.
TEST(CommandLineTest, TheStartFileRunByShGivesBackTheSet) {
    const TemporaryFolder inFolder("vekmc1_start_", TemporaryFolder::Current::Enter);
    const ScopedEnvironment utf8("LC_ALL", "C.UTF-8");  // the user's encoding
    const std::filesystem::path& folder = inFolder.Path();
    {
        std::ofstream standIn("vekmc1");
        standIn << "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\0' \"$word\"; done > arguments\n";
    }
    std::filesystem::permissions("vekmc1", std::filesystem::perms::owner_all);
    const std::string beyondAscii = console::KeyTextFor(U'\u00e9');  // typed, it is one key
    std::vector<std::string> entries = {"abc123", "\"q r\"", "A" + beyondAscii + "B"};
    for (char character = ' '; character <= '~'; ++character) {
        const std::string set = std::string("A") + character + character + "B" + character;
        // A double quote cannot stand inside quotes; unquoted, the entry is taken to its end.
        entries.push_back(character == '"' ? set : "\"" + set + "\"");
    }
    for (const std::string& entered : entries) {
        SCOPED_TRACE(entered);
        {
            StartRun editor;
            editor.keys.Type("5" + entered + "\rq");
            ASSERT_EQ(RunProgram(), 0);
        }
        const std::string saved = shell::CurrentSettings().CharacterSet;
        if (saved.find(beyondAscii) != std::string::npos) {
            std::ifstream file("start.bat", std::ios::binary);
            const std::string written{std::istreambuf_iterator<char>(file), {}};
            EXPECT_EQ(written, "vekmc1 'A\u00e9B'\r\n");  // in the user's encoding
        }
        std::filesystem::remove("arguments");
        const std::string command = "PATH=\"" + folder.string() + ":$PATH\" sh start.bat";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream recorded("arguments", std::ios::binary);
        const std::string arguments{std::istreambuf_iterator<char>(recorded), {}};
        std::vector<std::string> words;
        for (std::size_t start = 0; start < arguments.size();) {
            const std::size_t end = arguments.find('\0', start);
            words.push_back(arguments.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back().back(), '\r');  // what the mend is for
        std::vector<const char*> argv{"vekmc1"};
        for (const std::string& word : words) argv.push_back(word.c_str());
        const std::string commandLine =
            program::ParseOptions(static_cast<int>(argv.size()), argv.data()).CommandLine;
        EXPECT_EQ(program::CharacterSetFromCommandLine(commandLine), saved);
        EXPECT_EQ(inFolder.Names(), (std::vector<std::string>{"arguments", "start.bat", "vekmc1"}));
    }
}

}  // namespace
