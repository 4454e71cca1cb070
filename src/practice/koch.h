#pragma once

#include <string>
#include <string_view>

namespace practice {

// The order in which the lessons bring in the characters. Lesson N practises the first N + 1:
// the letters and figures up to lesson 35, then the marks of the air in lessons 36 to 40, after
// them so that every lesson number kept in a progress file keeps its characters.
inline constexpr std::string_view KochOrder = "KMURESNAPTLWIJZFOYVG5Q92H38B47C1D60X.=,/?";
inline constexpr int FirstLesson = 1;
inline constexpr int LastLesson = static_cast<int>(KochOrder.size()) - 1;

std::string_view LessonCharacters(int lesson);

// What a session practises: a lesson, or a chosen set (lesson 0, with no newest character).
struct Drill {
    int Lesson = 0;
    std::string Characters;
    char Newest = '\0';
};
Drill LessonDrill(int lesson);
Drill SetDrill(std::string set);
// The lesson's newest character: the one it brings in.
char NewestCharacter(int lesson);

// A character copy practice sends and takes as an answer: an upper-case letter, a figure, one
// of the marks . = , / ? of the last lessons, or the key of a prosign (+ for <AR>, ( for <KN>,
// < for <SK>; <BT> is =), which a chosen set may practise.
bool IsPracticeCharacter(char character);

// "Prosigns: <AR> +  <SK> <" for those whose keys the characters hold, to show beside a drill;
// empty when they hold none.
std::string ProsignKeysLine(std::string_view characters);

// The characters a chosen set practises: letters upper-cased, only those that copy practice
// sends, each once, in the order given. Empty when there are none.
std::string PracticeSet(std::string_view characters);

// Where a character stands in the lesson order, for tables that list characters as the
// lessons bring them in; characters outside it come last.
std::size_t KochRank(char character);

}  // namespace practice
