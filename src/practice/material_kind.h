#pragma once

#include <optional>
#include <string_view>

namespace practice {

// What a session sends for its answers: random groups, as it always has, or the material of
// copy on the air. Words and calls may be restricted to a lesson's characters; a contact and a
// text are sent whole, in their order.
enum class Material { Groups, Words, Calls, Qso, Text };

// "words", as the progress file and the command line name it; "groups" for random groups.
std::string_view MaterialName(Material material);
std::optional<Material> MaterialNamed(std::string_view name);

// Only random groups test a lesson: a session of any other material counts in each character's
// accuracy but does not move the lesson on.
inline bool MovesTheLesson(Material material) { return material == Material::Groups; }

// Whether the material is sent whole (a contact, a text) rather than for a number of answers.
inline bool SentWhole(Material material) {
    return material == Material::Qso || material == Material::Text;
}

}  // namespace practice
