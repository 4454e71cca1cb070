#include "modes/random_characters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/random.h"
#include "morse/sender.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/settings.h"
#include "shell/traps.h"

namespace modes {

namespace {

using namespace console;
using shell::PollEvents;

// 65 characters in groups of five take the 78 columns of a row, blanks included.
constexpr float MostCharacters = 65.0f;
constexpr int GroupSize = 5;
constexpr double SecondsPerDay = 86400.0;

struct DrawRange {
    std::size_t Range;
    std::size_t Offset;
};

DrawRange RangeFor(const std::string& kind, const std::string& characterSet) {
    if (kind == "L") return {26, 0};
    if (kind == "N") return {10, 26};
    if (kind == "M") return {36, 0};
    return {characterSet.size(), 0};
}

struct Answers {
    float Count = 0;
    std::string PrintAsGenerated;
    std::string InGroups;
    std::string Kind;
};

Answers AskQuestions() {
    const shell::Settings& settings = shell::CurrentSettings();
    Answers answers;
    shell::DrawFrame();
    MoveCursor(2, 22);
    WriteLine("Random Characters");
    MoveCursor(3, 2);
    WriteText("How many characters should I generate? (Max = 65):");
    answers.Count = std::min(shell::ReadNumber(), MostCharacters);
    MoveCursor(4, 2);
    WriteText("Print letters as generated? (Y/N): ");
    answers.PrintAsGenerated = shell::GetKey(shell::YesOrNo);
    PollEvents();
    if (answers.Count > GroupSize) {
        MoveCursor(5, 2);
        WriteText("Would you like the letters in groups of 5? (Y/N):");
        answers.InGroups = shell::GetKey(shell::YesOrNo);
    } else {
        answers.InGroups = "Y";
    }
    PollEvents();
    if (settings.CharacterSet == shell::DefaultCharacterSet) {
        MoveCursor(6, 2);
        WriteText("Would you like [L] Letters, [N] Numbers or [M] Mixed? [L/N/M]: ");
        answers.Kind = shell::GetKey(shell::LettersNumbersOrMixed);
    } else {
        answers.Kind = "Z";
    }
    return answers;
}

// Fills the list; with groups every sixth item is the blank between groups, and the count
// becomes the number of positions.
std::vector<std::string> DrawLetters(Answers& answers) {
    const std::string& characterSet = shell::CurrentSettings().CharacterSet;
    const bool grouped = answers.InGroups != "N";
    const auto count = static_cast<std::size_t>(answers.Count);
    const std::size_t positions = grouped ? count + count / GroupSize : count;
    PollEvents();
    std::vector<std::string> letters(positions);
    const DrawRange range = RangeFor(answers.Kind, characterSet);
    Random random;
    random.Seed(SecondsSinceMidnight());
    for (std::size_t i = 1; i <= positions; ++i) {
        PollEvents();
        if (grouped && i % (GroupSize + 1) == 0) {
            letters[i - 1] = " ";
        } else {
            const double draw = std::floor(random.Next() * static_cast<double>(range.Range));
            const auto position = static_cast<std::size_t>(draw) + 1 + range.Offset;
            letters[i - 1] = characterSet.substr(position - 1, 1);
        }
        if (grouped) answers.Count = static_cast<float>(i);
    }
    return letters;
}

void SendLetters(const std::vector<std::string>& letters, const Answers& answers) {
    const shell::Settings& settings = shell::CurrentSettings();
    const auto count = static_cast<std::size_t>(answers.Count);
    for (std::size_t j = 1; j <= count; ++j) {
        shell::ArmMenuKey();
        const std::string& item = letters.at(j - 1);
        std::string copy = item;
        morse::SendMorse(copy, 1.0f);
        MoveCursor(7, static_cast<int>(j) + 1, 0);
        if (answers.PrintAsGenerated == "Y") {
            WriteLine(copy);
        } else {
            WriteLine(item == " " ? " " : ".");
        }
        PlayNote(0, item == " " ? settings.GroupGap : settings.CharacterGap);
    }
}

void ShowLettersAfterwards(const std::vector<std::string>& letters, const Answers& answers) {
    if (answers.PrintAsGenerated != "N") return;
    MoveCursor(9, 2);
    WriteText("See the letters now? (Y/N):");
    const std::string showLetters = shell::GetKey(shell::YesOrNo);
    if (showLetters != "Y") return;
    const auto count = static_cast<std::size_t>(answers.Count);
    for (std::size_t j = 1; j <= count; ++j) {
        MoveCursor(10, static_cast<int>(j) + 1, 0);
        WriteLine(letters.at(j - 1));
    }
}

}  // namespace

long long WordsPerMinuteFigure(float positions, double start, double end) {
    double elapsed = end - start;
    if (elapsed < 0) elapsed += SecondsPerDay;
    if (elapsed <= 0) return 0;
    const auto wordsPerMinute =
        static_cast<float>(static_cast<double>(positions) / GroupSize / elapsed * 60.0);
    return static_cast<long long>(std::nearbyint(static_cast<double>(wordsPerMinute)));
}

void RandomCharacters() {
    Answers answers = AskQuestions();
    const std::vector<std::string> letters = DrawLetters(answers);
    const double start = SecondsSinceMidnight();
    SendLetters(letters, answers);
    const double end = SecondsSinceMidnight();
    PollEvents();
    const long long figure = WordsPerMinuteFigure(answers.Count, start, end);
    MoveCursor(15, 30);
    WriteNumber(figure);
    WriteText("WORDS PER MINUTE");
    ShowLettersAfterwards(letters, answers);
    MoveCursor(20, 2);
    WriteLine("Press any key to continue...");
    shell::GetKey(shell::AnyKey);
}

}  // namespace modes
