#pragma once

#include <deque>
#include <fstream>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>

namespace material {

// What a text left out because it does not sound.
struct LeftOut {
    // Each character with no code, as written (UTF-8), and how often it came.
    std::map<std::string, int> Characters;
    // The words (between blanks) with nothing in them that sounds, passed over.
    int Words = 0;
};

// One line on what was left out, or an empty one when nothing was: the commonest characters
// first, at most ten of them, and those that would act on a terminal written as U+0007.
std::string LeftOutNote(const LeftOut& leftOut);

// The words of a text in order, each as the characters that sound (morse::SoundsOfText), read a
// word at a time, so that a book costs no more memory than its longest word.
class TextWords {
public:
    explicit TextWords(std::istream& text) : m_text(text) {}
    TextWords(const TextWords&) = delete;
    TextWords& operator=(const TextWords&) = delete;

    // The next word with something in it that sounds, or nothing at the end of the text.
    std::optional<std::string> Next();
    const LeftOut& Report() const { return m_leftOut; }

private:
    std::istream& m_text;
    std::deque<std::string> m_pending;  // the rest of a piece that a Unicode blank split
    LeftOut m_leftOut;
};

// The words of a text file, for practice on a text of the learner's.
class TextFileWords {
public:
    // Raises SetupError, before any screen, naming the file and the reason when it cannot be
    // read or is a folder, and when no word of it sounds.
    explicit TextFileWords(const std::string& path);
    TextFileWords(const TextFileWords&) = delete;
    TextFileWords& operator=(const TextFileWords&) = delete;

    // Raises ProgramError (a device I/O error) when the file cannot be read further.
    std::optional<std::string> Next();
    const LeftOut& Report() const { return m_words.Report(); }

private:
    std::string m_path;
    std::ifstream m_file;
    TextWords m_words;
    std::optional<std::string> m_first;  // read ahead to know the file has a word that sounds
};

}  // namespace material
