#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace render {

// How long a character sounds, in ticks: its code with the gap after each element (0 for a
// character without a code), and the pause after it.
struct CharacterLength {
    double Code = 0.0;
    double Pause = 0.0;
};

// Where a book is cut into pieces, each rendered to a file of its own.
struct ChapterRules {
    // A piece begins at each heading: a line that follows a blank line (or begins the text),
    // holds at most HeadingLength characters and no control character, and either begins
    // with the word "Chapter" in any case, or has no small letter and a blank line after it.
    bool AtHeadings = false;
    // A piece ends at the first blank or line end once it lasts this many ticks.
    std::optional<double> Longest;
    // The sender's rhythm; without it nothing sounds and nothing lasts.
    std::function<CharacterLength(unsigned char)> LengthOf;
    // Whether the characters come as code page bytes, as the program's own timing reads a
    // text, and go on as UTF-8 that reads back as the same bytes; otherwise they are bytes as
    // the file has them, for a sender that reads UTF-8 itself, and go on as they are.
    bool CodePage = true;
};

inline constexpr std::size_t HeadingLength = 60;

// Takes the text as the render reads it, a character or a line end at a time, and hands on the
// pieces: each as a text that the render reads back (UTF-8, every line end a CR LF) and that
// sounds exactly as its stretch of the book. A piece with nothing that sounds goes nowhere, so
// the files are numbered without gaps; only a silent stretch longer than SilenceHeld is handed
// on before it is known whether it will sound.
class ChapterCutter {
public:
    class Sink {
    public:
        // More of the piece under way; the first call starts it.
        virtual void Text(std::string_view text) = 0;
        // The piece under way is whole. ticks: how long it lasts, by the rules' rhythm.
        virtual void EndPiece(double ticks) = 0;

    protected:
        ~Sink() = default;
    };

    static constexpr std::size_t SilenceHeld = 1 << 20;

    ChapterCutter(const ChapterRules& rules, Sink& sink)
        : m_rules(rules), m_sink(sink), m_holding(rules.AtHeadings) {}
    ChapterCutter(const ChapterCutter&) = delete;
    ChapterCutter& operator=(const ChapterCutter&) = delete;

    // A character as the text file gives it: a code page byte.
    void Character(unsigned char character);
    // A line end (a carriage return, with the line feed that may follow it).
    void LineEnd();
    // The end of the text: the last piece is handed on.
    void Finish();

private:
    struct Line {
        std::string Characters;  // code page bytes; a line feed that ends it among them
        bool EndsWithLineEnd = false;
        bool Blank = true;     // nothing but blanks and tabs
        bool Plain = true;     // no control character
        bool Small = false;    // a small letter
        bool Letters = false;  // a capital letter or a figure
    };

    void EndLine();
    bool MayBeHeading(const Line& line) const;
    static bool StartsWithChapter(const Line& line);
    void StopHolding();
    void Emit(const Line& line);
    void EmitCharacter(unsigned char character);
    void Append(std::string_view text, bool sounds, double ticks, bool mayCutAfter);
    void Cut();

    ChapterRules m_rules;
    Sink& m_sink;
    // Lines are held back while one of them may still be a heading: the line under way after a
    // blank one, or a whole line that may be a heading and the line after it.
    bool m_afterBlank = true;  // the last whole line was blank, or none came yet
    std::optional<Line> m_candidate;
    Line m_line;
    bool m_holding = true;  // m_line is held, not handed on yet
    // The piece under way: its silent start held back until something sounds.
    std::string m_silence;
    bool m_started = false;  // the sink has had text of it
    bool m_sounds = false;
    double m_ticks = 0.0;
};

}  // namespace render
