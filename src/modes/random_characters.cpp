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

// The answers to the mode's questions.
enum class Printing { AsGenerated, Afterwards };
enum class Grouping { InFives, Single };
// The whole set is drawn from when it is not the default one.
enum class Drawn { Letters, Numbers, Mixed, WholeSet };

struct Answers {
    std::size_t Count = 0;
    Printing Print = Printing::AsGenerated;
    Grouping Groups = Grouping::InFives;
    Drawn Kind = Drawn::WholeSet;
};

struct DrawRange {
    std::size_t Range;
    std::size_t Offset;
};

DrawRange RangeFor(Drawn drawn, const std::string& characterSet) {
    switch (drawn) {
    case Drawn::Letters: return {26, 0};
    case Drawn::Numbers: return {10, 26};
    case Drawn::Mixed: return {36, 0};
    case Drawn::WholeSet: break;
    }
    return {characterSet.size(), 0};
}

Drawn DrawnFor(const std::string& key) {
    if (key == "L") return Drawn::Letters;
    if (key == "N") return Drawn::Numbers;
    return Drawn::Mixed;
}

Answers AskQuestions() {
    const shell::Settings& settings = shell::CurrentSettings();
    Answers answers;
    shell::DrawFrame();
    MoveCursor(2, 22);
    WriteLine("Random Characters");
    MoveCursor(3, 2);
    WriteText("How many characters should I generate? (Max = 65):");
    answers.Count = static_cast<std::size_t>(std::min(shell::ReadNumber(), MostCharacters));
    MoveCursor(4, 2);
    WriteText("Print letters as generated? (Y/N): ");
    answers.Print =
        shell::GetKey(shell::YesOrNo) == "Y" ? Printing::AsGenerated : Printing::Afterwards;
    PollEvents();
    if (answers.Count > GroupSize) {
        MoveCursor(5, 2);
        WriteText("Would you like the letters in groups of 5? (Y/N):");
        answers.Groups =
            shell::GetKey(shell::YesOrNo) == "N" ? Grouping::Single : Grouping::InFives;
    }
    PollEvents();
    if (settings.CharacterSet == shell::DefaultCharacterSet) {
        MoveCursor(6, 2);
        WriteText("Would you like [L] Letters, [N] Numbers or [M] Mixed? [L/N/M]: ");
        answers.Kind = DrawnFor(shell::GetKey(shell::LettersNumbersOrMixed));
    }
    return answers;
}

// The positions to send: the characters asked for, and in groups a blank after every fifth,
// so that the list's length is the count the figure is worked out from.
std::vector<std::string> DrawLetters(const Answers& answers) {
    const std::string& characterSet = shell::CurrentSettings().CharacterSet;
    const bool grouped = answers.Groups == Grouping::InFives;
    const std::size_t positions =
        grouped ? answers.Count + answers.Count / GroupSize : answers.Count;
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
    }
    return letters;
}

void SendLetters(const std::vector<std::string>& letters, Printing printing) {
    const shell::Settings& settings = shell::CurrentSettings();
    for (std::size_t j = 1; j <= letters.size(); ++j) {
        shell::ArmMenuKey();
        const std::string& item = letters[j - 1];
        std::string copy = item;
        morse::SendMorse(copy, 1.0f);
        MoveCursor(7, static_cast<int>(j) + 1, 0);
        if (printing == Printing::AsGenerated) {
            WriteLine(copy);
        } else {
            WriteLine(item == " " ? " " : ".");
        }
        PlayNote(0, item == " " ? settings.GroupGap : settings.CharacterGap);
    }
}

void ShowLettersAfterwards(const std::vector<std::string>& letters, Printing printing) {
    if (printing != Printing::Afterwards) return;
    MoveCursor(9, 2);
    WriteText("See the letters now? (Y/N):");
    const std::string showLetters = shell::GetKey(shell::YesOrNo);
    if (showLetters != "Y") return;
    for (std::size_t j = 1; j <= letters.size(); ++j) {
        MoveCursor(10, static_cast<int>(j) + 1, 0);
        WriteLine(letters[j - 1]);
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
    const Answers answers = AskQuestions();
    const std::vector<std::string> letters = DrawLetters(answers);
    const double start = SecondsSinceMidnight();
    SendLetters(letters, answers.Print);
    const double end = SecondsSinceMidnight();
    PollEvents();
    // Blanks between groups count as positions.
    const long long figure = WordsPerMinuteFigure(static_cast<float>(letters.size()), start, end);
    MoveCursor(15, 30);
    WriteNumber(figure);
    WriteText("WORDS PER MINUTE");
    ShowLettersAfterwards(letters, answers.Print);
    MoveCursor(20, 2);
    WriteLine("Press any key to continue...");
    shell::GetKey(shell::AnyKey);
}

}  // namespace modes
