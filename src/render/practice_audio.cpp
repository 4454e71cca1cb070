#include "render/practice_audio.h"

#include <cmath>
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/random.h"
#include "console/text_file.h"
#include "modes/layout.h"
#include "morse/sender.h"
#include "shell/settings.h"

namespace render {

namespace {
constexpr std::int64_t GroupSize = 5;
constexpr std::int64_t GroupsToALine = 13;
}  // namespace

void SoundText(console::TextFile& file) {
    const console::ClockTick characterGap = shell::CurrentSettings().CharacterGap;
    do {
        file.BeginLine();
        while (const std::optional<unsigned char> next = file.NextCharacter()) {
            std::string character(1, static_cast<char>(*next));
            if (character == " ") {
                console::PlayNote(0, modes::WordGap);
                continue;
            }
            morse::SendMorse(character, 1.0f);
            console::PlayNote(0, characterGap);
        }
    } while (file.DataLeft());
}

RandomGroups::RandomGroups(std::int64_t count, std::string characterSet, console::Random& random)
    : m_positions(count + count / GroupSize),
      m_characterSet(std::move(characterSet)),
      m_random(random) {}

double RandomGroups::PartDone() const {
    return m_positions == 0 ? 1.0 : static_cast<double>(m_sent) / static_cast<double>(m_positions);
}

std::string RandomGroups::Sound() {
    const shell::Settings& settings = shell::CurrentSettings();
    std::string sent;
    sent.reserve(static_cast<std::size_t>(m_positions) + 1);
    for (std::int64_t i = 1; i <= m_positions; ++i) {
        const bool groupBreak = i % (GroupSize + 1) == 0;
        std::string item = " ";
        if (!groupBreak) {
            const double draw =
                std::floor(m_random.Next() * static_cast<double>(m_characterSet.size()));
            item = m_characterSet.substr(static_cast<std::size_t>(draw), 1);
        }
        std::string copy = item;
        morse::SendMorse(copy, 1.0f);
        console::PlayNote(0, item == " " ? settings.GroupGap : settings.CharacterGap);
        m_sent = i;
        if (groupBreak && i % ((GroupSize + 1) * GroupsToALine) == 0) {
            sent += '\n';
        } else if (!groupBreak || i < m_positions) {
            sent += copy;
        }
    }
    if (!sent.empty() && sent.back() != '\n') sent += '\n';
    return sent;
}

}  // namespace render
