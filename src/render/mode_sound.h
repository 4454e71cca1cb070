#pragma once

#include <cstdint>
#include <string>

namespace console {
class Random;
class TextFile;
}  // namespace console

namespace render {

// What the trainer's modes play, sent as they send it, without their screens.

// The file reader's text, by its line rules: each character's code and then the character gap,
// the fixed silence at a blank; no page breaks. In standard timing the text is sent as on the
// air instead: its letters, figures, marks and prosigns (<AR> <BT> <KN> <SK>, in either case)
// in their codes, each run of blanks and line ends one word gap, and what has no code left
// out. Needs a console session.
void SoundText(console::TextFile& file);

// The random-characters screen's groups of five, drawn from the whole set; in standard timing
// the marks in the set sound too.
class RandomGroups {
public:
    RandomGroups(std::int64_t count, std::string characterSet, console::Random& random);

    // Sounds them all. Gives the characters sent, the groups parted by blanks and thirteen to
    // a line, as the screen's row holds them.
    std::string Sound();
    // The part sent so far, 0 to 1.
    double PartDone() const;

private:
    std::int64_t m_positions;  // the characters and the blanks between groups
    std::int64_t m_sent = 0;
    std::string m_characterSet;
    console::Random& m_random;
};

}  // namespace render
