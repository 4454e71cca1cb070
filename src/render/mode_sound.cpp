#include "render/mode_sound.h"

#include <optional>
#include <utility>

#include "console/console.h"
#include "console/device.h"
#include "console/text_file.h"
#include "modes/random_characters.h"
#include "morse/sender.h"
#include "morse/signs.h"

namespace render {

namespace {

constexpr int GroupsToALine = 13;
// A word longer than this is sounded in pieces, so that memory stays bounded however long a
// run without blanks is.
constexpr std::size_t LongestPiece = 4096;

bool OnTheAir() {
    return console::Current().TheDevice().Sound().Timing == console::Timing::Standard;
}

// The renders' sender: the screens' in the program's own timing, copy on the air's in standard
// timing.
morse::Sender RenderSender() {
    return morse::Sender(console::Current().TheDevice().Sound(),
                         OnTheAir() ? morse::Sender::Characters::OfTheAir
                                    : morse::Sender::Characters::LettersAndFigures);
}

void SoundAsTheFileReader(console::TextFile& file) {
    morse::Sender sender = RenderSender();
    do {
        file.BeginLine();
        while (const std::optional<unsigned char> next = file.NextCharacter()) {
            sender.Send(morse::TextSending(static_cast<char>(*next)));
        }
    } while (file.DataLeft());
}

// Sends a text's words as they come, with one word gap between two words and none before the
// first.
class AirText {
public:
    void Take(unsigned char byte) {
        if (byte == ' ' || byte == '\t') {
            EndWord();
            return;
        }
        m_word += static_cast<char>(byte);
        if (m_word.size() >= LongestPiece) SoundPiece(SafeCut());
    }

    void EndWord() {
        SoundPiece(m_word.size());
        m_gapDue = true;
    }

private:
    // Where a long word can be cut without parting a prosign or a UTF-8 sequence: before a
    // '<' near its end, or before a sequence its end leaves open.
    std::size_t SafeCut() const {
        const std::size_t bracket = m_word.rfind('<');
        if (bracket != std::string::npos && bracket > 0 && m_word.size() - bracket <= 6) {
            return bracket;
        }
        for (std::size_t back = 1; back <= 3 && back < m_word.size(); ++back) {
            const auto byte = static_cast<unsigned char>(m_word[m_word.size() - back]);
            if (byte >= 0xC0) return m_word.size() - back;
            if (byte < 0x80) break;
        }
        return m_word.size();
    }

    void SoundPiece(std::size_t length) {
        const morse::SoundedText sounded =
            morse::SoundsOfText(std::string_view(m_word).substr(0, length));
        m_word.erase(0, length);
        if (sounded.BlankBefore) m_gapDue = true;
        for (const char sound : sounded.Sounds) {
            if (sound == ' ') {
                m_gapDue = true;
                continue;
            }
            if (m_gapDue && m_sentAny) m_sender.SendPause(morse::Pause::Word);
            m_gapDue = false;
            m_sentAny = true;
            m_sender.Send({std::string(1, sound), morse::Pause::Character});
        }
        if (sounded.BlankAfter) m_gapDue = true;
    }

    morse::Sender m_sender = RenderSender();
    std::string m_word;
    bool m_gapDue = false;
    bool m_sentAny = false;
};

void SoundOnTheAir(console::TextFile& file) {
    AirText text;
    do {
        file.BeginLine();
        while (const std::optional<unsigned char> next = file.NextCharacter()) text.Take(*next);
        text.EndWord();
    } while (file.DataLeft());
}

}  // namespace

void SoundText(console::TextFile& file) {
    if (OnTheAir()) {
        SoundOnTheAir(file);
    } else {
        SoundAsTheFileReader(file);
    }
}

RandomGroups::RandomGroups(std::int64_t count, std::string characterSet, console::Random& random)
    : m_positions(modes::PositionsFor(count, true)),
      m_characterSet(std::move(characterSet)),
      m_random(random) {}

double RandomGroups::PartDone() const {
    return m_positions == 0 ? 1.0 : static_cast<double>(m_sent) / static_cast<double>(m_positions);
}

std::string RandomGroups::Sound() {
    morse::Sender sender = RenderSender();
    modes::RandomDraw draw(m_characterSet, true, m_random);
    std::string sent;
    sent.reserve(static_cast<std::size_t>(m_positions) + 1);
    int groupBreaks = 0;
    for (std::int64_t i = 1; i <= m_positions; ++i) {
        std::string shown;
        sender.Send(draw.Next(), [&](const std::string& character) { shown = character; });
        m_sent = i;
        if (!draw.AtGroupBreak()) {
            sent += shown;
        } else if (++groupBreaks % GroupsToALine == 0) {
            sent += '\n';
        } else if (i < m_positions) {
            sent += shown;
        }
    }
    if (!sent.empty() && sent.back() != '\n') sent += '\n';
    return sent;
}

}  // namespace render
