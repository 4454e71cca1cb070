#include "modes/random_characters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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

// The positions to send, all drawn before the first is sent, so that the list's length is the
// count the figure is worked out from.
std::vector<morse::Sending> DrawLetters(const Answers& answers) {
    const std::string& characterSet = shell::CurrentSettings().CharacterSet;
    const bool grouped = answers.Groups == Grouping::InFives;
    const auto positions =
        static_cast<std::size_t>(PositionsFor(static_cast<std::int64_t>(answers.Count), grouped));
    PollEvents();
    std::vector<morse::Sending> letters;
    letters.reserve(positions);
    const DrawRange range = RangeFor(answers.Kind, characterSet);
    Random random;
    random.Seed(SecondsSinceMidnight());
    RandomDraw draw(characterSet.substr(range.Offset, range.Range), grouped, random);
    for (std::size_t i = 1; i <= positions; ++i) {
        PollEvents();
        letters.push_back(draw.Next());
    }
    return letters;
}

void SendLetters(const std::vector<morse::Sending>& letters, Printing printing) {
    morse::Sender sender = morse::CurrentSender();
    for (std::size_t j = 1; j <= letters.size(); ++j) {
        shell::ArmMenuKey();
        const morse::Sending& item = letters[j - 1];
        sender.Send(item, [&](const std::string& copy) {
            MoveCursor(7, static_cast<int>(j) + 1, 0);
            if (printing == Printing::AsGenerated) {
                WriteLine(copy);
            } else {
                WriteLine(item.Character == " " ? " " : ".");
            }
        });
    }
}

void ShowLettersAfterwards(const std::vector<morse::Sending>& letters, Printing printing) {
    if (printing != Printing::Afterwards) return;
    MoveCursor(9, 2);
    WriteText("See the letters now? (Y/N):");
    const std::string showLetters = shell::GetKey(shell::YesOrNo);
    if (showLetters != "Y") return;
    for (std::size_t j = 1; j <= letters.size(); ++j) {
        MoveCursor(10, static_cast<int>(j) + 1, 0);
        WriteLine(letters[j - 1].Character);
    }
}

}  // namespace

RandomDraw::RandomDraw(std::string characters, bool grouped, console::Random& random)
    : m_characters(std::move(characters)), m_grouped(grouped), m_random(random) {}

morse::Sending RandomDraw::Next() {
    ++m_position;
    m_atGroupBreak = m_grouped && m_position % (GroupSize + 1) == 0;
    if (m_atGroupBreak) return {" ", morse::Pause::Group};
    const double draw = std::floor(m_random.Next() * static_cast<double>(m_characters.size()));
    std::string character = m_characters.substr(static_cast<std::size_t>(draw), 1);
    const morse::Pause pause = character == " " ? morse::Pause::Group : morse::Pause::Character;
    return {std::move(character), pause};
}

std::int64_t PositionsFor(std::int64_t count, bool grouped) {
    return grouped ? count + count / GroupSize : count;
}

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
    const std::vector<morse::Sending> letters = DrawLetters(answers);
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
