#include "morse/sender.h"

#include "console/console.h"
#include "console/device.h"
#include "console/sound_settings.h"
#include "morse/code_table.h"
#include "morse/signs.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace morse {

using shell::PollEvents;

Sending TextSending(char character) {
    if (character == ' ') return {{}, Pause::Word};
    return {std::string(1, character), Pause::Character};
}

Sender::Sender(const console::SoundSettings& sound, Characters characters)
    : m_pitch(sound.Pitch),
      m_timing(sound.Timing),
      m_standard(StandardTiming(console::CharacterSpeed(sound), sound.EffectiveSpeed)),
      m_characters(characters) {}

Sender::Sender(const console::SoundSettings& sound, Characters characters, double wordsPerMinute)
    : m_pitch(sound.Pitch),
      m_timing(sound.Timing),
      m_standard(StandardTiming(wordsPerMinute, std::nullopt)),
      m_characters(characters),
      m_scale(console::CharacterSpeed(sound) / wordsPerMinute) {}

void Sender::Send(const Sending& sending, const Shown& shown) {
    if (!sending.Character.empty()) {
        std::string character = sending.Character;
        SendCode(character, 1.0f);
        if (shown) shown(character);
    }
    SendPause(sending.After);
}

void Sender::SendCode(std::string& text, float count) {
    PollEvents();
    text = shell::UpperCase(text);
    const float limit = count;
    for (float counter = 1.0f; counter <= limit; counter += 1.0f) {
        PollEvents();
        const auto pattern = CodeOf(text);
        if (!pattern) continue;
        for (const char element : *pattern) {
            PollEvents();
            SendElement(ElementLength(element));
        }
    }
}

void Sender::SendPause(Pause pause) { Play(0, PauseLength(pause)); }

std::optional<std::string_view> Sender::CodeOf(const std::string& text) const {
    if (m_characters == Characters::LettersAndFigures) return LookUp(text);
    if (text.size() != 1) return std::nullopt;
    return AirCode(text.front());
}

// Every character ends with an element gap, and a word pause comes after a character pause.
double Sender::PauseLength(Pause pause) const {
    if (m_timing == console::Timing::Standard) {
        if (pause == Pause::Character) return m_standard.CharacterGap - m_standard.ElementGap;
        return m_standard.WordGap - m_standard.CharacterGap;
    }
    const shell::Settings& settings = shell::CurrentSettings();
    switch (pause) {
    case Pause::Character: return settings.CharacterGap.count();
    case Pause::Word: return WordGap.count();
    case Pause::Group: return settings.GroupGap.count();
    }
    return 0.0;
}

double Sender::CodeLength(char character) const {
    const std::optional<std::string_view> pattern = CodeOf(std::string(1, character));
    double length = 0.0;
    if (!pattern) return length;
    for (const char element : *pattern) length += ElementLength(element) + ElementGapLength();
    return length;
}

double Sender::ElementLength(char element) const {
    if (m_timing == console::Timing::Standard) {
        return element == '.' ? m_standard.Dot : m_standard.Dash;
    }
    return (element == '.' ? DotLength : DashLength).count();
}

double Sender::ElementGapLength() const {
    return m_timing == console::Timing::Standard ? m_standard.ElementGap : ElementGap.count();
}

void Sender::SendElement(double length) {
    Play(m_pitch, length);
    Play(0, ElementGapLength());
    PollEvents();
}

void Sender::Play(int frequency, double ticks) {
    ticks *= m_scale;
    if (frequency == 0 && m_longestSilence) {
        while (ticks > *m_longestSilence) {
            PlayExactly(0, *m_longestSilence);
            ticks -= *m_longestSilence;
        }
    }
    PlayExactly(frequency, ticks);
}

void Sender::PlayExactly(int frequency, double ticks) {
    const double exact = m_exactTicks + ticks;
    const console::ClockTick length(static_cast<float>(exact - m_queuedTicks));
    console::PlayNote(frequency, length);
    m_exactTicks = exact;
    m_queuedTicks += static_cast<double>(length.count());
    if (frequency != 0) m_lastToneEnd = exact;
}

Sender CurrentSender() { return Sender(console::Current().TheDevice().Sound()); }

void SendMorse(std::string& text, float count) { CurrentSender().SendCode(text, count); }

}  // namespace morse
