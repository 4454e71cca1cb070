#include "material/text_words.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <utility>
#include <vector>

#include "console/file_errors.h"
#include "console/printable.h"
#include "console/program_error.h"
#include "console/setup_error.h"
#include "morse/signs.h"

namespace material {

namespace {

constexpr std::size_t CharactersNamed = 10;

// A character as the note shows it: as written, unless it is a control character (C0, DEL or
// C1), which is named by its code point so that it cannot act on the terminal.
std::string Shown(const std::string& character) {
    unsigned code = 0;
    if (character.size() == 1) {
        code = static_cast<unsigned char>(character[0]);
        if (code >= 0x20 && code != 0x7F) return character;
    } else if (character.size() == 2 && static_cast<unsigned char>(character[0]) == 0xC2 &&
               static_cast<unsigned char>(character[1]) < 0xA0) {
        code = static_cast<unsigned char>(character[1]);
    } else {
        return character;
    }
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", code);
    return name;
}

[[noreturn]] void Refuse(const std::string& path, std::string_view what, int systemError) {
    throw console::SetupError{"vekmc1: " + console::Cause(what, path, systemError)};
}

}  // namespace

std::string LeftOutNote(const LeftOut& leftOut) {
    std::vector<std::pair<std::string, int>> characters(leftOut.Characters.begin(),
                                                        leftOut.Characters.end());
    std::stable_sort(characters.begin(), characters.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string note;
    if (!characters.empty()) {
        note = "left out, as they do not sound: ";
        for (std::size_t k = 0; k < characters.size() && k < CharactersNamed; ++k) {
            if (k > 0) note += ", ";
            note += Shown(characters[k].first) + " (" + std::to_string(characters[k].second) + ")";
        }
        if (characters.size() > CharactersNamed) {
            note += " and " + std::to_string(characters.size() - CharactersNamed) + " more";
        }
    }
    if (leftOut.Words > 0) {
        if (!note.empty()) note += "; ";
        note += std::to_string(leftOut.Words) +
                (leftOut.Words == 1 ? " word with nothing that sounds was passed over"
                                    : " words with nothing that sounds were passed over");
    }
    return note;
}

std::optional<std::string> TextWords::Next() {
    while (m_pending.empty()) {
        std::string piece;
        if (!(m_text >> piece)) return std::nullopt;
        const morse::SoundedText sounded = morse::SoundsOfText(piece);
        for (const std::string& character : sounded.Unsounded) ++m_leftOut.Characters[character];
        if (sounded.Sounds.empty()) {
            ++m_leftOut.Words;
            continue;
        }
        std::size_t start = 0;
        while (start <= sounded.Sounds.size()) {
            const std::size_t end =
                std::min(sounded.Sounds.find(' ', start), sounded.Sounds.size());
            m_pending.push_back(sounded.Sounds.substr(start, end - start));
            start = end + 1;
        }
    }
    std::string word = std::move(m_pending.front());
    m_pending.pop_front();
    return word;
}

TextFileWords::TextFileWords(const std::string& path) : m_path(path), m_words(m_file) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) Refuse(path, "cannot read the text", EISDIR);
    m_file.imbue(std::locale::classic());  // blanks are ASCII's; SoundsOfText finds the others
    errno = 0;
    m_file.open(path, std::ios::binary);
    if (!m_file.is_open()) Refuse(path, "cannot read the text", errno);
    m_first = m_words.Next();
    if (m_file.bad()) Refuse(path, "cannot read the text", errno);
    if (!m_first) {
        throw console::SetupError{"vekmc1: no word of the text '" + console::Printable(path) +
                                  "' can be sounded"};
    }
}

std::optional<std::string> TextFileWords::Next() {
    if (m_first) return std::exchange(m_first, std::nullopt);
    std::optional<std::string> word = m_words.Next();
    if (m_file.bad()) {
        console::Fail(console::DeviceIoError, console::Cause("cannot read", m_path, errno));
    }
    return word;
}

}  // namespace material
