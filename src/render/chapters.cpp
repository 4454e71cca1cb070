#include "render/chapters.h"

#include <algorithm>
#include <cctype>

#include "console/code_page.h"

namespace render {

namespace {

constexpr unsigned char LineFeed = '\n';

bool IsBlank(unsigned char character) { return character == ' ' || character == '\t'; }

// A code page byte as the render reads it back: ASCII as it is, any other byte as the UTF-8
// of its glyph, which the render takes back to the same byte.
std::string WrittenAsUtf8(unsigned char character) {
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    const char32_t glyph = console::UnicodeGlyph(character);
    std::string text;
    if (glyph < 0x800) {
        text += static_cast<char>(0xC0 | glyph >> 6);
    } else {
        text += static_cast<char>(0xE0 | glyph >> 12);
        text += static_cast<char>(0x80 | (glyph >> 6 & 0x3F));
    }
    text += static_cast<char>(0x80 | (glyph & 0x3F));
    return text;
}

}  // namespace

void ChapterCutter::Character(unsigned char character) {
    if (m_holding) m_line.Characters += static_cast<char>(character);
    if (!IsBlank(character) && character != LineFeed) m_line.Blank = false;
    if (character < 32 && character != '\t' && character != LineFeed) m_line.Plain = false;
    if (character >= 'a' && character <= 'z') m_line.Small = true;
    if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9')) {
        m_line.Letters = true;
    }
    if (m_holding) {
        // The line after one that may be a heading decides it as soon as it is not blank; a
        // line that may be one stops being one at its length.
        const bool decided =
            m_candidate ? !m_line.Blank
                        : character != LineFeed && m_line.Characters.size() > HeadingLength;
        if (decided) StopHolding();
    } else {
        EmitCharacter(character);
    }
    if (character == LineFeed) EndLine();
}

void ChapterCutter::LineEnd() {
    m_line.EndsWithLineEnd = true;
    if (!m_holding) Append("\r\n", false, 0.0, true);
    EndLine();
}

void ChapterCutter::Finish() {
    // The text's end is no blank line: a capital line at the very end stays where it is.
    if (m_holding) StopHolding();
    Cut();
}

// Whatever is held is no heading after all: it goes on into the piece under way.
void ChapterCutter::StopHolding() {
    if (m_candidate) {
        Emit(*m_candidate);
        m_candidate.reset();
    }
    Line held = m_line;
    held.EndsWithLineEnd = false;  // its end, if any, is yet to come
    Emit(held);
    m_holding = false;
}

void ChapterCutter::EndLine() {
    const bool blank = m_line.Blank;
    Line line = std::move(m_line);
    m_line = Line{};
    if (m_holding) {
        if (m_candidate) {
            // A line that may be a heading, and now a blank line after it: it is one.
            Cut();
            Emit(*m_candidate);
            m_candidate.reset();
            Emit(line);
        } else if (MayBeHeading(line) && StartsWithChapter(line)) {
            Cut();
            Emit(line);
        } else if (MayBeHeading(line) && !line.Small && line.Letters) {
            m_candidate = std::move(line);
        } else {
            Emit(line);
        }
    }
    m_afterBlank = !m_candidate && blank;
    m_holding = m_rules.AtHeadings && (m_candidate.has_value() || m_afterBlank);
}

bool ChapterCutter::MayBeHeading(const Line& line) const {
    std::size_t length = line.Characters.size();
    if (length > 0 && line.Characters.back() == static_cast<char>(LineFeed)) --length;
    return m_afterBlank && !line.Blank && line.Plain && length <= HeadingLength;
}

bool ChapterCutter::StartsWithChapter(const Line& line) {
    const std::string& text = line.Characters;
    std::size_t at = 0;
    while (at < text.size() && IsBlank(static_cast<unsigned char>(text[at]))) ++at;
    constexpr std::string_view Word = "chapter";
    if (text.size() - at < Word.size()) return false;
    for (std::size_t k = 0; k < Word.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text[at + k])) != Word[k]) return false;
    }
    const std::size_t after = at + Word.size();
    return after == text.size() || !std::isalpha(static_cast<unsigned char>(text[after]));
}

void ChapterCutter::Emit(const Line& line) {
    for (const char character : line.Characters) {
        EmitCharacter(static_cast<unsigned char>(character));
    }
    if (line.EndsWithLineEnd) Append("\r\n", false, 0.0, true);
}

void ChapterCutter::EmitCharacter(unsigned char character) {
    const CharacterLength length =
        m_rules.LengthOf ? m_rules.LengthOf(character) : CharacterLength{};
    Append(
        m_rules.CodePage ? WrittenAsUtf8(character) : std::string(1, static_cast<char>(character)),
        length.Code > 0.0, length.Code + length.Pause, character == ' ');
}

void ChapterCutter::Append(std::string_view text, bool sounds, double ticks, bool mayCutAfter) {
    if (m_sounds || sounds || m_started) {
        if (!m_silence.empty()) {
            m_sink.Text(m_silence);
            m_silence.clear();
        }
        m_sink.Text(text);
        m_started = true;
        m_sounds = m_sounds || sounds;
    } else {
        m_silence += text;
        if (m_silence.size() > SilenceHeld) {
            m_sink.Text(m_silence);
            m_silence.clear();
            m_started = true;
        }
    }
    m_ticks += ticks;
    if (mayCutAfter && m_rules.Longest && m_ticks >= *m_rules.Longest) Cut();
}

// Ends the piece under way; one that never sounded and was never handed on goes nowhere.
void ChapterCutter::Cut() {
    if (m_started) m_sink.EndPiece(m_ticks);
    m_silence.clear();
    m_started = false;
    m_sounds = false;
    m_ticks = 0.0;
}

}  // namespace render
