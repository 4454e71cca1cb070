#include "practice/koch.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "morse/signs.h"
#include "shell/text.h"

namespace practice {

std::string_view LessonCharacters(int lesson) {
    assert(lesson >= FirstLesson && lesson <= LastLesson);
    return KochOrder.substr(0, static_cast<std::size_t>(lesson) + 1);
}

char NewestCharacter(int lesson) { return LessonCharacters(lesson).back(); }

Drill LessonDrill(int lesson) {
    return {lesson, std::string(LessonCharacters(lesson)), NewestCharacter(lesson)};
}

Drill SetDrill(std::string set) { return {0, std::move(set), '\0'}; }

bool IsPracticeCharacter(char character) {
    if (KochOrder.find(character) != std::string_view::npos) return true;
    return std::any_of(
        morse::Prosigns.begin(), morse::Prosigns.end(),
        [character](const morse::Prosign& prosign) { return prosign.Key == character; });
}

std::string ProsignKeysLine(std::string_view characters) {
    std::string line;
    for (const morse::Prosign& prosign : morse::Prosigns) {
        if (characters.find(prosign.Key) == std::string_view::npos) continue;
        line +=
            (line.empty() ? "Prosigns: <" : "  <") + std::string(prosign.Name) + "> " + prosign.Key;
    }
    return line;
}

std::string PracticeSet(std::string_view characters) {
    std::string set;
    for (const char character : shell::UpperCase(characters)) {
        if (!IsPracticeCharacter(character)) continue;
        if (set.find(character) == std::string::npos) set += character;
    }
    return set;
}

std::size_t KochRank(char character) { return KochOrder.find(character); }

}  // namespace practice
