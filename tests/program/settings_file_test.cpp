#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/setup_error.h"
#include "console/sound_settings.h"
#include "program/options.h"
#include "program/settings_file.h"
#include "support/file_size_limit.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::TemporaryFolder;

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A settings file of its own in a fresh folder, and the command line read beside it.
class SettingsTest : public ::testing::Test {
protected:
    TemporaryFolder folder{"vekmc1_settings_"};
    std::filesystem::path file = folder / "config";

    program::Options Parse(const std::string& text, std::vector<const char*> words) {
        WriteAll(file, text);
        return ParseWith(std::move(words));
    }

    program::Options ParseWith(std::vector<const char*> words) {
        words.insert(words.begin(), "vekmc1");
        return program::ParseOptions(static_cast<int>(words.size()), words.data(), file);
    }

    // The one line a refused run gives, or "" when it is taken.
    std::string Refusal(const std::string& text, std::vector<const char*> words) {
        try {
            Parse(text, std::move(words));
        } catch (const console::SetupError& error) {
            return error.Message;
        }
        return "";
    }

    std::string Place(int line) const {
        return "vekmc1: the settings file '" + file.string() + "', line " + std::to_string(line) +
               ": ";
    }
};

TEST(SettingsFileTest, TheFileIsFoundAsTheBaseDirectoryRulesSay) {
    struct Case {
        const char* Config;
        const char* ConfigHome;
        const char* Home;
        std::string File;
    };
    const Case cases[] = {
        {"/etc/mine", "/x", "/home/a", "/etc/mine"},
        {"mine", nullptr, "/home/a", "mine"},  // named outright: taken as it is
        {"", "/x", "/home/a", "/x/vekmc1/config"},
        {nullptr, "/x", "/home/a", "/x/vekmc1/config"},
        {nullptr, "x", "/home/a", "/home/a/.config/vekmc1/config"},  // relative: ignored
        {nullptr, "", "/home/a", "/home/a/.config/vekmc1/config"},
        {nullptr, nullptr, "home/a", ""},  // a relative HOME too
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.File);
        EXPECT_EQ(program::SettingsFileFrom(test.Config, test.ConfigHome, test.Home).string(),
                  test.File);
    }
}

// The file's lines are options of the table, so that each option of a run is a setting and
// takes the values the command line takes; the command line overrides them.
TEST_F(SettingsTest, LinesSetTheOptionsTheCommandLineLeaves) {
    const std::string text =
        "# my settings\n"
        "\n"
        "pitch = 700\n"
        "  speed=22.5  \r\n"
        "\t# sent a little faster\n"
        "volume =   40\n"
        "group-size = 4\n"
        "groups = 7\n"
        "seed = 12\n"
        "set = k m";
    const program::Options practice = Parse(text, {"--practice", "--pitch", "600"});
    EXPECT_EQ(practice.Sound.Pitch, 600);
    EXPECT_DOUBLE_EQ(practice.Sound.Speed.value_or(0), 22.5);
    EXPECT_EQ(practice.Sound.Volume, 40);
    EXPECT_EQ(practice.GroupSize, 4);
    EXPECT_EQ(practice.Groups, 7);
    EXPECT_EQ(practice.Seed, 12u);
    EXPECT_EQ(practice.Set, "KM");
    EXPECT_FALSE(practice.SaveSettings);
    // A render takes the sound and its own options, and leaves the practice's.
    const program::Options render = ParseWith({"--render-random", "5", "-o", "x.wav"});
    EXPECT_EQ(render.Sound.Pitch, 700);
    EXPECT_EQ(render.Seed, 12u);
    EXPECT_EQ(render.GroupSize, program::Options{}.GroupSize);
    EXPECT_FALSE(render.Set);
}

// The main program reads only the sound options: whatever else the file holds, the trainer's
// options are the command line's but for the sound, and its character set is the command
// line's alone.
TEST_F(SettingsTest, TheTrainerTakesOnlyTheSoundFromTheFile) {
    const program::Options trainer = Parse(
        "pitch = 700\nvolume = 50\nspeed = 18\nrate = 22050\n"
        "lesson = 4\ngroup-size = 3\ngroups = 2\nspacing = 5\n"
        "group-spacing = 1\nseed = 3\nbitrate = 64\n"
        "timing = standard\nfarnsworth = 12\n",
        {"abc"});
    program::Options expected;
    expected.CommandLine = "abc";
    expected.Sound.Pitch = 700;
    expected.Sound.Volume = 50;
    expected.Sound.Speed = 18;
    expected.Sound.Timing = console::Timing::Standard;
    expected.Sound.EffectiveSpeed = 12;
    EXPECT_TRUE(trainer == expected);
    EXPECT_EQ(trainer.Sound.Rate, expected.Sound.Rate);
}

// A setting that cannot go with the run is left out, and the command line always wins; of two
// lines that cannot go together the later one is kept.
TEST_F(SettingsTest, WhatCannotGoWithTheRunIsLeftOut) {
    struct Case {
        const char* Text;
        std::vector<const char*> Words;
        std::optional<int> Lesson;
        std::optional<std::string> Set;
    };
    const Case cases[] = {
        {"lesson = 3\n", {"--practice"}, 3, {}},
        {"lesson = 3\n", {"--practice", "--set", "KM"}, {}, "KM"},
        {"set = KM\n", {"--practice", "--lesson", "5"}, 5, {}},
        {"set = KM\nlesson = 3\n", {"--practice"}, 3, {}},
        {"lesson = 3\nset = KM\n", {"--practice"}, {}, "KM"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text + std::string(" with ") + test.Words.back());
        const program::Options options = Parse(test.Text, test.Words);
        EXPECT_EQ(options.Lesson, test.Lesson);
        EXPECT_EQ(options.Set, test.Set);
    }
}

// An effective speed needs standard timing, and neither goes with the spacing levels: the
// file's timing settings come in whatever their order, and go where the command line asks
// for what they cannot go with.
TEST_F(SettingsTest, TimingSettingsGoWithWhatTheCommandLineAsks) {
    using console::Timing;
    struct Case {
        const char* Text;
        std::vector<const char*> Words;
        Timing Sent;
        std::optional<double> Effective;
        std::optional<int> Spacing;
    };
    const char* farnsworthFirst = "farnsworth = 12\ntiming = standard\n";
    const char* timingFirst = "timing = standard\nfarnsworth = 12\n";
    const std::vector<const char*> render = {"--render-random", "5", "-o", "x.wav"};
    const auto with = [&](std::vector<const char*> more) {
        std::vector<const char*> words = render;
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const Case cases[] = {
        {farnsworthFirst, {}, Timing::Standard, 12, {}},
        {timingFirst, {}, Timing::Standard, 12, {}},
        {farnsworthFirst, render, Timing::Standard, 12, {}},
        {"farnsworth = 12\n", {}, Timing::Program, {}, {}},
        {farnsworthFirst, {"--speed", "10"}, Timing::Standard, {}, {}},
        {timingFirst, {"--timing", "program"}, Timing::Program, {}, {}},
        {farnsworthFirst, {"--farnsworth", "15"}, Timing::Standard, 15, {}},
        {timingFirst, with({"--spacing", "3"}), Timing::Program, {}, 3},
        {"spacing = 3\n", with({"--timing", "standard"}), Timing::Standard, {}, {}},
        {"spacing = 3\ntiming = standard\n", render, Timing::Standard, {}, {}},
    };
    for (const Case& test : cases) {
        std::string words;
        for (const char* word : test.Words) words += std::string(" ") + word;
        SCOPED_TRACE(test.Text + words);
        const program::Options options = Parse(test.Text, test.Words);
        EXPECT_EQ(options.Sound.Timing, test.Sent);
        EXPECT_EQ(options.Sound.EffectiveSpeed, test.Effective);
        EXPECT_EQ(options.Spacing, test.Spacing);
    }
    // Saved, the spacing level takes out the lines it cannot go with.
    const program::Options saved = Parse(timingFirst, with({"--spacing", "3", "--save-settings"}));
    ASSERT_TRUE(saved.SaveSettings);
    EXPECT_EQ(saved.SaveSettings->Text, "spacing = 3\n");
}

// Regression: "bitrate = 64" in the file made every .wav render fail with "--bitrate goes with
// a .mp3 output only": the render checks its output's format after the options are settled, so
// the file's settings were kept unseen by it. Now what the output cannot take is left out.
TEST_F(SettingsTest, ABitRateInTheFileNoLongerRefusesEveryWavRender) {
    struct Case {
        const char* Output;
        int Rate;
        std::optional<int> Bitrate;
    };
    const Case cases[] = {
        {"x.mp3", 22050, 64},
        {"x.wav", 22050, {}},
        {"x.opus", 48000, 64},  // Opus takes the bit rate, but not that sample rate
        {"x.flac", 22050, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Output);
        const program::Options options =
            Parse("rate = 22050\nbitrate = 64\n", {"--render-random", "5", "-o", test.Output});
        EXPECT_EQ(options.Sound.Rate, test.Rate);
        EXPECT_EQ(options.Bitrate, test.Bitrate);
    }
}

TEST_F(SettingsTest, ALineThatDoesNotParseNamesTheFileAndTheLine) {
    struct Case {
        const char* Text;
        int Line;
        std::string Says;  // the rest of the one line
    };
    const std::string help = " (see vekmc1 --help)";
    const Case cases[] = {
        {"# fine\npitch = 9x\n", 2,
         "--pitch takes a whole number from 200 to 2000 Hz, not '9x'" + help},
        {"pitch =\n", 1, "--pitch takes a whole number from 200 to 2000 Hz, not ''" + help},
        {"pitch\n", 1, "--pitch needs a value" + help},
        {"\n\nspeed = 4\n", 3, "--speed takes words per minute from 5 to 100, not '4'" + help},
        {"colour = red\n", 1, "there is no option '--colour'" + help},
        {"practice\n", 1, "--practice cannot be a setting: give it on the command line" + help},
        {"output = a.wav\n", 1, "--output cannot be a setting: give it on the command line" + help},
        {"save-settings\n", 1,
         "--save-settings cannot be a setting: give it on the command line" + help},
        {"set = K!\n", 1,
         "--set takes the characters to practise: letters A to Z, figures 0 to 9, the marks . = "
         ", / ? and the prosigns' keys + ( <, not '!'" +
             help},
        {"pitch 700\n", 1, "a setting is written as name = value, as pitch = 700, not 'pitch 700'"},
        {"--pitch = 700\n", 1,
         "a setting is written as name = value, as pitch = 700, not '--pitch = 700'"},
        {"Pitch = 700\n", 1,
         "a setting is written as name = value, as pitch = 700, not 'Pitch = 700'"},
        {"= 700\n", 1, "a setting is written as name = value, as pitch = 700, not '= 700'"},
        {"pitch = 700\nvolume = 5\npitch=600\n", 3, "pitch is set on line 1 already"},
        // A line of another run's option is checked too: the mistake shows at once.
        {"group-size = 99\n", 1,
         "--group-size takes a whole number from 1 to 30 characters, not '99'" + help},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(Refusal(test.Text, {"--pitch", "800"}), Place(test.Line) + test.Says);
    }
    // The command line's own mistakes come first, in its own words.
    EXPECT_EQ(Refusal("pitch = 9x\n", {"--pitch", "1"}),
              "vekmc1: --pitch takes a whole number from 200 to 2000 Hz, not '1' (see vekmc1 "
              "--help)");
    // --help answers whatever the file holds.
    EXPECT_EQ(Refusal("pitch = 9x\n", {"--help"}), "");
}

// A folder, a named pipe (whose open would block for ever without a writer) and a file whose
// reading fails are each refused in one line naming the file; a missing file is no settings.
TEST_F(SettingsTest, AFileThatCannotBeReadIsRefusedByName) {
    struct Case {
        std::filesystem::path File;
        std::string Reason;  // empty: taken, with no settings
    };
    std::filesystem::create_directory(folder / "a-folder");
    ASSERT_EQ(::mkfifo((folder / "a-pipe").c_str(), 0600), 0);
    WriteAll(folder / "a-file", "");
    WriteAll(folder / "unreadable", "pitch = 700\n");
    ::chmod((folder / "unreadable").c_str(), 0);
    const bool superuser = ::access((folder / "unreadable").c_str(), R_OK) == 0;
    const Case cases[] = {
        {folder / "a-folder", "Is a directory"},
        {folder / "a-pipe", "not a regular file"},
        {"/proc/self/mem", "Input/output error"},  // a regular file whose reads fail
        {folder / "unreadable", superuser ? "" : "Permission denied"},
        {folder / "missing", ""},
        {folder / "a-file" / "config", ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.File.string());
        file = test.File;
        if (test.Reason.empty()) {
            EXPECT_EQ(ParseWith({"--render-random", "5", "-o", "x.wav"}).Sound.Pitch,
                      superuser && test.File.filename() == "unreadable" ? 700 : 950);
            continue;
        }
        try {
            ParseWith({"--render-random", "5", "-o", "x.wav"});
            ADD_FAILURE() << "taken";
        } catch (const console::SetupError& error) {
            EXPECT_EQ(error.Message, "vekmc1: cannot read the settings file '" +
                                         test.File.string() + "': " + test.Reason);
        }
    }
}

// --save-settings writes the options given with it into the file: each in place of the line
// of its name, the rest appended; every other line, comments and lines of other runs
// included, stays as it was.
TEST_F(SettingsTest, SavingWritesTheOptionsGivenAndKeepsTheRest) {
    struct Case {
        const char* Name;
        std::string Before;
        std::vector<const char*> Words;
        std::string After;
    };
    const std::string header =
        "# vekmc1 settings: one long option to a line, as \"pitch = 700\", or the name alone for\n"
        "# an option that takes no value. The command line overrides them.\n";
    const Case cases[] = {
        {"a new file",
         "",
         {"--pitch=700", "--speed", "22", "--save-settings"},
         header + "pitch = 700\nspeed = 22\n"},
        {"in place",
         "# mine\npitch = 600\n\n  # louder\nvolume = 20\ngroup-size = 4\n",
         {"--save-settings", "--volume", "30", "--pitch", "650"},
         "# mine\npitch = 650\n\n  # louder\nvolume = 30\ngroup-size = 4\n"},
        {"line ends kept",
         "pitch = 600\r\nspeed = 20",
         {"--save-settings", "--pitch", "700"},
         "pitch = 700\r\nspeed = 20\n"},
        {"appended after a last line without its end",
         "speed = 20",
         {"--save-settings", "--pitch", "700"},
         "speed = 20\npitch = 700\n"},
        {"a practice option",
         "pitch = 600\n",
         {"--practice", "--groups", "5", "--save-settings"},
         "pitch = 600\ngroups = 5\n"},
        // The lesson cannot go with the set saved: it is taken out, so that the file goes with
        // what was run. The render's lines stay, left out only because a practice runs.
        {"a line that cannot go with what is saved",
         "lesson = 3\nrate = 22050\n",
         {"--practice", "--set", "KM", "--save-settings"},
         "rate = 22050\nset = KM\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const program::Options options = Parse(test.Before, test.Words);
        ASSERT_TRUE(options.SaveSettings);
        EXPECT_EQ(options.SaveSettings->File, file);
        EXPECT_EQ(options.SaveSettings->Text, test.After);
        EXPECT_EQ(ReadAll(file), test.Before) << "written only when the run starts";
    }
}

TEST_F(SettingsTest, SavingRefusesWhatCannotBeKept) {
    struct Case {
        std::vector<const char*> Words;
        std::string Says;
    };
    const std::string help = " (see vekmc1 --help)";
    const Case cases[] = {
        {{"--save-settings"},
         "vekmc1: --save-settings keeps the options given with it, and none is"},
        {{"--progress", "--save-settings"},
         "vekmc1: --save-settings goes with the trainer, --practice, --race, --instant, --render "
         "or "
         "--render-random"},
        {{"--save-settings", "--pitch", "1"},
         "vekmc1: --pitch takes a whole number from 200 to 2000 Hz, not '1'"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        EXPECT_EQ(Refusal("", test.Words), test.Says + help);
    }
}

TEST_F(SettingsTest, TheFileIsWrittenWholeInAFolderOfItsOwn) {
    const std::filesystem::path nested = folder / "config-home" / "vekmc1" / "config";
    ASSERT_EQ(program::SaveSettingsFile(nested, "pitch = 700\n"), "");
    EXPECT_EQ(ReadAll(nested), "pitch = 700\n");
    struct stat status {};
    ASSERT_EQ(::stat(nested.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A file replaced keeps its mode.
    ::chmod(nested.c_str(), 0640);
    ASSERT_EQ(program::SaveSettingsFile(nested, "pitch = 800\n"), "");
    ASSERT_EQ(::stat(nested.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadAll(nested), "pitch = 800\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"config-home"});
}

// Nothing is lost when the file cannot be written: the older file stays as it was, and the
// reason is given for the line after the run.
TEST_F(SettingsTest, AFileThatCannotBeWrittenKeepsTheOlderOneAndSaysWhy) {
    WriteAll(file, "pitch = 600\n");
    {
        const testing_support::ScopedFileSizeLimit fullDisk(4);
        const std::string problem = program::SaveSettingsFile(file, "pitch = 700\n");
        EXPECT_EQ(problem.rfind("cannot write '" + file.string() + "': ", 0), 0u) << problem;
    }
    EXPECT_EQ(ReadAll(file), "pitch = 600\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"config"});
    WriteAll(folder / "plain", "");
    const std::string problem = program::SaveSettingsFile(folder / "plain" / "config", "x\n");
    EXPECT_EQ(problem, "cannot use '" + (folder / "plain").string() + "': Not a directory");
    EXPECT_EQ(program::SaveSettingsFile({}, "x\n"),
              "there is no home folder to keep them in (HOME is unset or not a full path; set "
              "VEKMC1_CONFIG)");
}

}  // namespace
