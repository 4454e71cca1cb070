#include "morse/sender.h"

#include "console/console.h"
#include "console/device.h"
#include "console/sound_settings.h"
#include "morse/code_table.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace morse {

using shell::PollEvents;

Sending TextSending(char character) {
    if (character == ' ') return {{}, Pause::Word};
    return {std::string(1, character), Pause::Character};
}

Sender::Sender(const console::SoundSettings& sound) : m_pitch(sound.Pitch) {}

void Sender::Send(const Sending& sending, const Shown& shown) const {
    if (!sending.Character.empty()) {
        std::string character = sending.Character;
        SendCode(character, 1.0f);
        if (shown) shown(character);
    }
    SendPause(sending.After);
}

void Sender::SendCode(std::string& text, float count) const {
    PollEvents();
    text = shell::UpperCase(text);
    const float limit = count;
    for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
        PollEvents();
        const auto pattern = LookUp(text);
        if (!pattern) continue;
        for (const char element : *pattern) {
            PollEvents();
            SendElement(element == '.' ? DotLength : DashLength);
        }
    }
}

void Sender::SendPause(Pause pause) const {
    const shell::Settings& settings = shell::CurrentSettings();
    switch (pause) {
    case Pause::Character: console::PlayNote(0, settings.CharacterGap); return;
    case Pause::Word: console::PlayNote(0, WordGap); return;
    case Pause::Group: console::PlayNote(0, settings.GroupGap); return;
    }
}

void Sender::SendElement(console::ClockTick length) const {
    console::PlayNote(m_pitch, length);
    console::PlayNote(0, ElementGap);
    PollEvents();
}

Sender CurrentSender() { return Sender(console::Current().TheDevice().Sound()); }

void SendMorse(std::string& text, float count) { CurrentSender().SendCode(text, count); }

}  // namespace morse
