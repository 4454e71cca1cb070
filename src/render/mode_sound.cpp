#include "render/mode_sound.h"

#include <optional>
#include <utility>

#include "console/text_file.h"
#include "modes/random_characters.h"
#include "morse/sender.h"

namespace render {

namespace {
constexpr int GroupsToALine = 13;
}  // namespace

void SoundText(console::TextFile& file) {
    const morse::Sender sender = morse::CurrentSender();
    do {
        file.BeginLine();
        while (const std::optional<unsigned char> next = file.NextCharacter()) {
            sender.Send(morse::TextSending(static_cast<char>(*next)));
        }
    } while (file.DataLeft());
}

RandomGroups::RandomGroups(std::int64_t count, std::string characterSet, console::Random& random)
    : m_positions(modes::PositionsFor(count, true)),
      m_characterSet(std::move(characterSet)),
      m_random(random) {}

double RandomGroups::PartDone() const {
    return m_positions == 0 ? 1.0 : static_cast<double>(m_sent) / static_cast<double>(m_positions);
}

std::string RandomGroups::Sound() {
    const morse::Sender sender = morse::CurrentSender();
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
