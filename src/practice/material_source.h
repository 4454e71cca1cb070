#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/random.h"
#include "practice/character_weights.h"
#include "practice/koch.h"
#include "practice/material_kind.h"

namespace material {
class CallsignDrawer;
class TextFileWords;
class WordDrawer;
}  // namespace material

namespace practice {

// The longest answer: lined up with what was typed, up to twice its length and the gap after
// it, it fills a row of the screen. A longer word of a text is sent in pieces of this length.
inline constexpr std::size_t LongestAnswer = 37;

// A lesson or a set that makes fewer words than this says so on the start screen.
inline constexpr std::size_t FewWords = 10;

// The drill of a session of the material: words and random groups take the lesson (given, or
// reached) or the set; calls take all the characters of calls unless a lesson or a set is
// given; a contact and a text take every character of the air.
Drill MaterialDrill(Material material, std::optional<int> lessonGiven, int lessonReached,
                    const std::string& set);

// What the answers are drawn from, made before any screen is taken: the words or calls the
// drill's characters make, or the text file opened and its first word read. Raises SetupError
// with one line when there is none to be had: no word or call made of the characters (naming
// the first lesson that makes one), a text that cannot be read or has no word that sounds.
class PreparedMaterial {
public:
    PreparedMaterial(Material material, const Drill& drill, const std::string& textFile);
    ~PreparedMaterial();
    PreparedMaterial(PreparedMaterial&&) noexcept;
    PreparedMaterial& operator=(PreparedMaterial&&) noexcept;

    Material Kind() const { return m_material; }
    // The words the characters make, for the start screen's note; empty for other material.
    std::vector<std::string> FewWordsMade() const;

private:
    friend class MaterialSource;

    Material m_material;
    std::unique_ptr<material::WordDrawer> m_words;
    std::unique_ptr<material::CallsignDrawer> m_calls;
    std::unique_ptr<material::TextFileWords> m_text;
};

struct SentAnswer {
    std::string Sent;         // one byte a character, as the sender and the answer take it
    bool StartsOver = false;  // the first word of a contact's over: a new row on the screen
};

// The answers of one session, drawn from the seed: the same seed gives the same answers.
class MaterialSource {
public:
    // Groups are drawn by the weights, of the group size; answers is how many a material that
    // is not sent whole gives.
    MaterialSource(PreparedMaterial& prepared, std::vector<Weight> weights, int groupSize,
                   int answers, std::uint32_t seed);

    // Nothing once the session's answers are done.
    std::optional<SentAnswer> Next();
    // How many answers the session has, when that is known before the end: a text's is not.
    std::optional<int> Total() const;
    // What a text left out because it does not sound, for the line after the session.
    std::string Note() const;

private:
    PreparedMaterial& m_prepared;
    std::optional<WeightedGroups> m_groups;
    int m_groupSize;
    int m_answers;
    int m_given = 0;
    console::Random m_random;
    std::vector<SentAnswer> m_contact;  // a contact's words in order
    std::string m_rest;                 // what is left of a text's word longer than an answer
};

}  // namespace practice
