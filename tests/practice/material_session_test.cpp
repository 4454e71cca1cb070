#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/setup_error.h"
#include "morse/signs.h"
#include "practice/material_source.h"
#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/session.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
using namespace practice;
namespace fs = std::filesystem;

// A session of the material of the air, seeded, with a progress folder of its own.
class MaterialTest : public ::testing::Test, protected ProgramRun {
protected:
    MaterialTest() {
        request.Groups = 3;
        request.Seed = 7;
        request.ProgressFolder = state;
        request.StartedAt = "2026-01-02T03:04:05+0100";
    }

    // The answers the session sends, drawn as it draws them, from the same seed.
    std::vector<SentAnswer> Answers() {
        PreparedPractice prepared = PreparePractice(request);
        MaterialSource source(prepared.Material, {}, request.GroupSize, request.Groups,
                              *request.Seed);
        std::vector<SentAnswer> answers;
        while (std::optional<SentAnswer> next = source.Next()) answers.push_back(*next);
        return answers;
    }

    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const SentAnswer& answer : Answers()) sent.push_back(answer.Sent);
        return sent;
    }

    std::vector<std::string> KeptLines() const {
        std::ifstream file(ProgressFile(state));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    shell::ProgramExit RunToEnd() {
        try {
            RunPractice(request);
        } catch (const shell::ProgramExit& exit) {
            return exit;
        }
    }

    TemporaryFolder folder{"vekmc1-material-"};
    fs::path state = folder / "state";
    PracticeRequest request;
};

// Calls of every shape, copied (one in lower case, one wrong): scored per character as groups
// are, counted as calls, kept with their material, and leaving the lesson where it was.
TEST_F(MaterialTest, CallsAreSentScoredAndKeptAsCalls) {
    request.What = Material::Calls;
    const std::vector<std::string> calls = Sent();
    ASSERT_EQ(calls.size(), 3u);
    std::string lower = calls[1];
    for (char& character : lower) character = static_cast<char>(std::tolower(character));
    // A whole answer lets the next call begin; Enter ends one that is not.
    keys.Type("x" + calls[0] + lower + "\r" + "x");
    EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(Screen());

    const int sent = static_cast<int>(calls[0].size() + calls[1].size() + calls[2].size());
    const int right = static_cast<int>(calls[0].size() + calls[1].size());
    EXPECT_EQ(Inside(2), "                    Copy Practice: Results");
    EXPECT_EQ(Inside(4), "Callsigns of every shape, /P, /M, /QRP and from abroad among them");
    EXPECT_EQ(Inside(5), "Calls: 3 of 3, " + std::to_string(sent) + " characters sent.");
    EXPECT_EQ(Inside(6).rfind("Accuracy: " + std::to_string(right * 100 / sent) + "% (" +
                                  std::to_string(right) + " right, " +
                                  std::to_string(calls[2].size()) + " missed",
                              0),
              0u)
        << Inside(6);
    EXPECT_EQ(Inside(23), "Calls do not move the lesson on; random groups do.");

    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("2026-01-02T03:04:05+0100 material=calls sent=" +
                                 std::to_string(sent) + " right=" + std::to_string(right) + " ",
                             0),
              0u)
        << lines[1];
    const std::optional<SessionRecord> kept = ParseRecord(lines[1]);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Sent, Material::Calls);
    EXPECT_EQ(kept->Score.Sent(), sent);
}

// A call with a slash sounds the slash's code, and the slash key answers it.
TEST_F(MaterialTest, AnAnswerOfTheAirSoundsItsMarksAndTakesTheirKeys) {
    request.What = Material::Calls;
    request.Groups = 1;
    std::string call;
    for (std::uint32_t seed = 0; call.find('/') == std::string::npos; ++seed) {
        ASSERT_LT(seed, 1000u) << "no call with a slash";
        request.Seed = seed;
        call = Sent()[0];
    }
    keys.Type("x" + call + "x");
    EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(Screen());
    EXPECT_EQ(Inside(6).rfind("Accuracy: 100% (", 0), 0u) << call << "\n" << ScreenText(Screen());
    // -..-. with the gaps of the trainer's own timing.
    EXPECT_NE(tone.Timeline().find("950x4 0x1 950x1 0x1 950x1 0x1 950x4 0x1 950x1 0x1"),
              std::string::npos);
}

// Words come from the lesson reached, made only of its characters; a lesson that makes few of
// them names them on the start screen, so that their coming round often is no surprise.
TEST_F(MaterialTest, WordsAreTheLessonsAndAnEarlyLessonNamesItsFew) {
    request.What = Material::Words;
    struct Case {
        int Lesson;
        std::string DrillLine;
        bool Noted;
    };
    const Case cases[] = {
        {3, "Words of lesson 3 of 40: KMUR", true},
        {10, "Words of lesson 10 of 40: KMURESNAPTL", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Lesson);
        ProgramRun run;
        request.Lesson = test.Lesson;
        request.Groups = 20;
        const std::string characters(LessonCharacters(test.Lesson));
        for (const std::string& word : Sent()) {
            EXPECT_EQ(word.find_first_not_of(characters), std::string::npos) << word;
        }
        EXPECT_THROW(RunPractice(request), ScriptExhausted);
        EXPECT_EQ(run.Inside(3), test.DrillLine);
        const std::string note = run.Inside(8);
        EXPECT_EQ(note.rfind(" Only ", 0) == 0, test.Noted) << note;
    }
}

// A contact is sent word by word, each over from a row of its own, its prosigns answered by
// their keys, which the screen names; it is sent whole, so F9 part way is an early end.
TEST_F(MaterialTest, AContactIsSentOverByOverWithItsProsigns) {
    request.What = Material::Qso;
    const std::vector<SentAnswer> answers = Answers();
    ASSERT_GT(answers.size(), 20u);
    std::size_t second = 1;
    while (!answers[second].StartsOver) ++second;
    ASSERT_LT(second, 10u);
    keys.Type("x");
    for (std::size_t k = 0; k <= second; ++k) keys.Type(answers[k].Sent);
    keys.Press(key::F9);
    EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(Screen());
    EXPECT_EQ(Inside(4), "A contact, over by over: RST, name, QTH, rig, weather, 73");
    EXPECT_EQ(Inside(5), "Words: " + std::to_string(second + 1) + " of " +
                             std::to_string(answers.size()) + " (ended early), " +
                             std::to_string([&] {
                                 std::size_t characters = 0;
                                 for (std::size_t k = 0; k <= second; ++k) {
                                     characters += answers[k].Sent.size();
                                 }
                                 return characters;
                             }()) +
                             " characters sent.");
    EXPECT_EQ(Inside(6).rfind("Accuracy: 100% (", 0), 0u) << Inside(6);
    EXPECT_EQ(Inside(23), "A contact does not move the lesson on; random groups do.");

    // The session's screen, before the results: the first over from row 6, the next from
    // row 9, and the prosigns' keys on row 5.
    ProgramRun during;
    during.keys.Type("x");
    for (std::size_t k = 0; k < second; ++k) during.keys.Type(answers[k].Sent);
    EXPECT_THROW(RunPractice(request), ScriptExhausted);
    EXPECT_EQ(during.Inside(5), "Prosigns: <AR> +  <SK> <  <BT> =  <KN> (");
    EXPECT_EQ(during.Inside(6).substr(0, 1 + answers[0].Sent.size()), " " + answers[0].Sent);
    EXPECT_EQ(during.Screen().CursorRow(), 10);
    EXPECT_EQ(during.Screen().CursorColumn(), 3);
    EXPECT_EQ(during.Inside(4),
              "Word " + std::to_string(second + 1) + " of " + std::to_string(answers.size()));
}

// A text is sent word by word to its end: what has no code is left out of its word and named
// after the session, and a word longer than a row holds is sent in pieces.
TEST_F(MaterialTest, ATextIsSentWordByWordToItsEnd) {
    request.What = Material::Text;
    request.TextFile = (folder / "text.txt").string();
    const std::string longWord(45, 'E');
    std::ofstream(request.TextFile) << "Hello, world! don't <BT>\n" << longWord << "\n";
    const std::vector<std::string> expected = {"HELLO,",
                                               "WORLD",
                                               "DONT",
                                               "=",
                                               std::string(LongestAnswer, 'E'),
                                               std::string(45 - LongestAnswer, 'E')};
    EXPECT_EQ(Sent(), expected);
    keys.Type("x");
    for (const std::string& word : expected) keys.Type(word);
    keys.Type("xx");
    const shell::ProgramExit exit = RunToEnd();
    EXPECT_EQ(exit.Status, 0);
    EXPECT_EQ(exit.Report,
              "vekmc1: " + request.TextFile + ": left out, as they do not sound: ! (1), ' (1)");

    ProgramRun shown;
    shown.keys.Type("x");
    for (const std::string& word : expected) shown.keys.Type(word);
    shown.keys.Type("x");
    EXPECT_THROW(RunPractice(request), ScriptExhausted);
    EXPECT_EQ(shown.Inside(4), "The words of '" + request.TextFile + "'");
    EXPECT_EQ(shown.Inside(5), "Words: 6, 61 characters sent.");
    EXPECT_EQ(shown.Inside(6), "Accuracy: 100% (61 right, 0 missed, 0 taken for another, 0 extra)");
}

// A text can hold every character of the air, prosigns' keys included: the results' table
// takes them all in four columns, inside the frame.
TEST_F(MaterialTest, ATextOfEveryCharacterOfTheAirFitsTheResultsTable) {
    request.What = Material::Text;
    request.TextFile = (folder / "all.txt").string();
    const std::string every = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,/?= <AR> <KN> <SK>";
    std::ofstream(request.TextFile) << every << "\n";
    keys.Type("x");
    for (const std::string& word : Sent()) keys.Type(word);
    keys.Type("x");
    EXPECT_THROW(RunPractice(request), ScriptExhausted) << ScreenText(Screen());
    EXPECT_EQ(Inside(6).rfind("Accuracy: 100% (44 right,", 0), 0u) << Inside(6);
    std::string shown;
    for (int row = 10; row <= 21; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowText(Screen(), row, 80, 80), "\u2551");
        for (const int column : {2, 21, 40, 59}) shown += RowText(Screen(), row, column, column);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    std::string expected = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,/?=+(<";
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

// What the material needs is had before the screen is taken: a refusal is one line.
TEST_F(MaterialTest, MaterialThatCannotBeHadIsRefusedBeforeTheScreen) {
    std::ofstream(folder / "silent.txt") << "!!! \xc2\xbf\xc2\xbf --\n";
    fs::create_directory(folder / "a-folder");
    struct Case {
        Material What;
        std::optional<int> Lesson;
        std::string Set;
        std::string TextFile;
        std::string Says;
    };
    const std::string silent = (folder / "silent.txt").string();
    const std::string aFolder = (folder / "a-folder").string();
    const std::string missing = (folder / "missing.txt").string();
    const Case cases[] = {
        {Material::Calls, 5, "", "",
         "vekmc1: no callsign can be made of KMURES: a call takes a figure (lesson 20 is the "
         "first that makes one)"},
        {Material::Calls,
         {},
         "KM",
         "",
         "vekmc1: no callsign can be made of KM: a call takes a figure"},
        {Material::Words,
         {},
         "XQ",
         "",
         "vekmc1: no word of the list can be made of XQ alone; a later lesson, or a larger set, "
         "has some"},
        {Material::Text,
         {},
         "",
         silent,
         "vekmc1: no word of the text '" + silent + "' can be sounded"},
        {Material::Text,
         {},
         "",
         missing,
         "vekmc1: cannot read the text '" + missing + "': No such file or directory"},
        {Material::Text,
         {},
         "",
         aFolder,
         "vekmc1: cannot read the text '" + aFolder + "': Is a directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        request.What = test.What;
        request.Lesson = test.Lesson;
        request.Set = test.Set;
        request.TextFile = test.TextFile;
        try {
            PreparePractice(request);
            ADD_FAILURE() << "taken";
        } catch (const console::SetupError& error) {
            EXPECT_EQ(error.Message, test.Says);
        }
    }
}

}  // namespace
