#include "practice/koch.h"

#include <cassert>
#include <utility>

#include "morse/code_table.h"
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

std::string PracticeSet(std::string_view characters) {
    std::string set;
    for (const char character : shell::UpperCase(characters)) {
        if (!morse::LookUp(std::string_view(&character, 1))) continue;
        if (set.find(character) == std::string::npos) set += character;
    }
    return set;
}

std::size_t KochRank(char character) { return KochOrder.find(character); }

}  // namespace practice
