#include "practice/material_source.h"

#include <algorithm>
#include <utility>

#include "console/printable.h"
#include "console/setup_error.h"
#include "material/callsigns.h"
#include "material/qso.h"
#include "material/text_words.h"
#include "material/words.h"
#include "morse/signs.h"

namespace practice {

namespace {

// Every character the air sounds, in the order the lessons bring them in and the marks and
// prosigns after them, for the tables of a contact or a text.
std::string AirCharacters() {
    std::string characters(KochOrder);
    for (const morse::CodeEntry& sign : morse::SignTable) {
        if (characters.find(sign.Character) == std::string::npos) characters += sign.Character;
    }
    return characters;
}

// The first lesson whose characters make what the drawer draws, for the line that refuses an
// earlier one: a lesson is a step the learner can take, where the drawer only says what is
// missing.
template <typename Drawer>
std::string FirstLessonThatMakes(const std::string& refusal) {
    for (int lesson = FirstLesson; lesson <= LastLesson; ++lesson) {
        try {
            Drawer drawer{std::string(LessonCharacters(lesson))};
            return refusal + " (lesson " + std::to_string(lesson) + " is the first that makes one)";
        } catch (const console::SetupError&) {}
    }
    return refusal;
}

template <typename Drawer>
std::unique_ptr<Drawer> DrawerFor(const Drill& drill) {
    try {
        return std::make_unique<Drawer>(drill.Characters);
    } catch (const console::SetupError& error) {
        if (drill.Lesson == 0) throw;
        throw console::SetupError{FirstLessonThatMakes<Drawer>(error.Message)};
    }
}

// A contact's overs as answers: each word of an over one answer, the over's first word
// starting a row of its own.
std::vector<SentAnswer> ContactAnswers(console::Random& random) {
    std::vector<SentAnswer> answers;
    for (const std::string& over : material::GenerateQso(random).Overs) {
        const std::string sounds = morse::SoundsOfText(over).Sounds;
        bool first = true;
        for (std::size_t start = 0; start < sounds.size();) {
            const std::size_t end = std::min(sounds.find(' ', start), sounds.size());
            if (end > start) {
                answers.push_back({sounds.substr(start, end - start), first});
                first = false;
            }
            start = end + 1;
        }
    }
    return answers;
}

}  // namespace

std::string_view MaterialName(Material material) {
    switch (material) {
    case Material::Groups: return "groups";
    case Material::Words: return "words";
    case Material::Calls: return "calls";
    case Material::Qso: return "qso";
    case Material::Text: return "text";
    }
    return "groups";
}

std::optional<Material> MaterialNamed(std::string_view name) {
    for (const Material material :
         {Material::Groups, Material::Words, Material::Calls, Material::Qso, Material::Text}) {
        if (MaterialName(material) == name) return material;
    }
    return std::nullopt;
}

Drill MaterialDrill(Material material, std::optional<int> lessonGiven, int lessonReached,
                    const std::string& set) {
    const bool restricted = lessonGiven || !set.empty();
    if (material == Material::Qso || material == Material::Text ||
        (material == Material::Calls && !restricted)) {
        Drill drill;
        drill.Characters = material == Material::Calls ? std::string(material::AllCallCharacters)
                                                       : AirCharacters();
        return drill;
    }
    return set.empty() ? LessonDrill(lessonGiven.value_or(lessonReached)) : SetDrill(set);
}

PreparedMaterial::PreparedMaterial(Material material, const Drill& drill,
                                   const std::string& textFile)
    : m_material(material) {
    switch (material) {
    case Material::Groups:
    case Material::Qso: break;
    case Material::Words: m_words = DrawerFor<material::WordDrawer>(drill); break;
    case Material::Calls: m_calls = DrawerFor<material::CallsignDrawer>(drill); break;
    case Material::Text: m_text = std::make_unique<material::TextFileWords>(textFile); break;
    }
}

PreparedMaterial::~PreparedMaterial() = default;
PreparedMaterial::PreparedMaterial(PreparedMaterial&&) noexcept = default;
PreparedMaterial& PreparedMaterial::operator=(PreparedMaterial&&) noexcept = default;

std::vector<std::string> PreparedMaterial::FewWordsMade() const {
    if (!m_words || m_words->Size() >= FewWords) return {};
    // Drawn until each has come: the drawer's own list stays its own.
    console::Random random;
    random.SeedWith(0);
    material::WordDrawer drawer = *m_words;
    std::vector<std::string> words;
    while (words.size() < m_words->Size()) {
        const std::string word(drawer.Draw(random));
        if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
    }
    std::sort(words.begin(), words.end());
    return words;
}

MaterialSource::MaterialSource(PreparedMaterial& prepared, std::vector<Weight> weights,
                               int groupSize, int answers, std::uint32_t seed)
    : m_prepared(prepared), m_groupSize(groupSize), m_answers(answers) {
    m_random.SeedWith(seed);
    if (prepared.Kind() == Material::Groups) m_groups.emplace(std::move(weights), seed);
    if (prepared.Kind() == Material::Qso) m_contact = ContactAnswers(m_random);
}

std::optional<SentAnswer> MaterialSource::Next() {
    switch (m_prepared.Kind()) {
    case Material::Qso:
        if (m_given >= static_cast<int>(m_contact.size())) return std::nullopt;
        return m_contact[static_cast<std::size_t>(m_given++)];
    case Material::Text: {
        if (m_rest.empty()) {
            std::optional<std::string> word = m_prepared.m_text->Next();
            if (!word) return std::nullopt;
            m_rest = std::move(*word);
        }
        std::string piece = m_rest.substr(0, LongestAnswer);
        m_rest.erase(0, piece.size());
        ++m_given;
        return SentAnswer{std::move(piece)};
    }
    default: break;
    }
    if (m_given >= m_answers) return std::nullopt;
    ++m_given;
    switch (m_prepared.Kind()) {
    case Material::Words: return SentAnswer{std::string(m_prepared.m_words->Draw(m_random))};
    case Material::Calls: return SentAnswer{m_prepared.m_calls->Draw(m_random)};
    default: return SentAnswer{m_groups->Next(m_groupSize)};
    }
}

std::optional<int> MaterialSource::Total() const {
    if (m_prepared.Kind() == Material::Text) return std::nullopt;
    if (m_prepared.Kind() == Material::Qso) return static_cast<int>(m_contact.size());
    return m_answers;
}

std::string MaterialSource::Note() const {
    if (!m_prepared.m_text) return {};
    return material::LeftOutNote(m_prepared.m_text->Report());
}

}  // namespace practice
