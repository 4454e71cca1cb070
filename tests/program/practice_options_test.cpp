#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/setup_error.h"
#include "practice/material_kind.h"
#include "program/options.h"
#include "support/temporary_folder.h"

namespace {

using practice::Material;

program::Options Parse(std::vector<const char*> words, const std::filesystem::path& file = {}) {
    words.insert(words.begin(), "vekmc1");
    return program::ParseOptions(static_cast<int>(words.size()), words.data(), file);
}

std::string Refusal(std::vector<const char*> words, const std::filesystem::path& file = {}) {
    try {
        Parse(std::move(words), file);
    } catch (const console::SetupError& error) {
        return error.Message;
    }
    return "";
}

TEST(PracticeOptionsTest, EachMaterialIsAnOptionOfThePractice) {
    struct Case {
        std::vector<const char*> Words;
        Material What;
        std::string TextFile;
    };
    const Case cases[] = {
        {{"--practice"}, Material::Groups, ""},
        {{"--practice", "--words", "--lesson", "12"}, Material::Words, ""},
        {{"--practice", "--calls", "--set", "K1M", "--groups", "40"}, Material::Calls, ""},
        {{"--practice", "--qso", "--seed", "3"}, Material::Qso, ""},
        {{"--practice", "--text=book.txt"}, Material::Text, "book.txt"},
        {{"--practice", "--text", "my book.txt"}, Material::Text, "my book.txt"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Words.back());
        const program::Options options = Parse(test.Words);
        EXPECT_EQ(options.Material, test.What);
        EXPECT_EQ(options.TextFile, test.TextFile);
    }
}

// A material takes only the options it has a use for, and one at a time.
TEST(PracticeOptionsTest, WhatAMaterialHasNoUseForIsRefused) {
    struct Case {
        std::vector<const char*> Words;
        std::string Says;
    };
    const Case cases[] = {
        {{"--words"}, "--words goes with --practice or --race"},
        {{"--practice", "--words", "--calls"},
         "only one of --words, --calls, --qso and --text at a time"},
        {{"--practice", "--qso", "--qso"}, "--qso is given more than once"},
        {{"--practice", "--calls", "--group-size", "4"},
         "--group-size goes with random groups, not with --calls"},
        {{"--practice", "--qso", "--lesson", "3"}, "--qso sends a whole contact, with no --lesson"},
        {{"--practice", "--text", "a", "--set", "KM"}, "--text sends a whole text, with no --set"},
        {{"--practice", "--text", "a", "--groups", "3"},
         "--text sends a whole text, with no --groups"},
        {{"--practice", "--text"}, "--text needs a value"},
        {{"--practice", "--text="}, "--text takes the name of a text file"},
        {{"--practice", "--words=1"}, "--words takes no value"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        EXPECT_EQ(Refusal(test.Words), "vekmc1: " + test.Says + " (see vekmc1 --help)");
    }
}

// In the settings file an option that takes no value is its bare name. A material set there
// makes every practice of it; another on the command line, or a group size, which only random
// groups take, asks for something else.
TEST(PracticeOptionsTest, AMaterialInTheSettingsFileGivesWayToTheCommandLine) {
    const testing_support::TemporaryFolder folder("vekmc1_practice_options_");
    const std::filesystem::path file = folder / "config";
    std::ofstream(file) << "calls\ngroups = 30\n";
    struct Case {
        std::vector<const char*> Words;
        Material What;
        int Groups;
    };
    const Case cases[] = {
        {{"--practice"}, Material::Calls, 30},
        {{"--practice", "--words"}, Material::Words, 30},
        {{"--practice", "--group-size", "4"}, Material::Groups, 30},
        {{"--practice", "--qso"}, Material::Qso, 20},  // a contact is sent whole
        {{}, Material::Groups, 20},                    // the trainer takes only the sound
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Words.empty() ? "the trainer" : test.Words.back());
        const program::Options options = Parse(test.Words, file);
        EXPECT_EQ(options.Material, test.What);
        EXPECT_EQ(options.Groups, test.Groups);
    }
    const program::Options saved = Parse({"--practice", "--qso", "--save-settings"}, file);
    ASSERT_TRUE(saved.SaveSettings);
    EXPECT_EQ(saved.SaveSettings->Text, "qso\n");
    EXPECT_EQ(
        Parse({"--practice", "--text", "book.txt", "--save-settings"}, file).SaveSettings->Text,
        "text = book.txt\n");
    EXPECT_EQ(Refusal({"--practice", "--text", "a\nb.txt", "--save-settings"}, file),
              "vekmc1: --text cannot be kept in the settings file: its value holds a line break "
              "(see vekmc1 --help)");
    std::ofstream(file) << "calls = yes\n";
    EXPECT_EQ(Refusal({"--practice"}, file), "vekmc1: the settings file '" + file.string() +
                                                 "', line 1: --calls takes no value (see vekmc1 "
                                                 "--help)");
}

}  // namespace
