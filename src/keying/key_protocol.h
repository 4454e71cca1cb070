#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keying/key_event.h"

namespace keying {

// The progressive keyboard protocol that several modern terminals speak: once its flags are
// pushed, every key comes as a control sequence that says whether it went down, repeated or
// came up. The sending screen needs the releases, which no other terminal input gives.

// One control sequence as the terminal's escape parser hands it on: after ESC [ come the
// parameter bytes (a leading '?', '>', '<' or '=' among them), then the final byte.
struct CsiSequence {
    std::string_view Parameters;
    char Final;
};

namespace protocol_flag {
inline constexpr unsigned DisambiguateEscapeCodes = 1;
inline constexpr unsigned ReportEventTypes = 2;
inline constexpr unsigned ReportAlternateKeys = 4;
inline constexpr unsigned ReportAllKeysAsEscapeCodes = 8;
inline constexpr unsigned ReportAssociatedText = 16;
}  // namespace protocol_flag

// Presses, repeats and releases, and every key as an escape code, Space and the brackets too.
inline constexpr unsigned SendingFlags =
    protocol_flag::ReportEventTypes | protocol_flag::ReportAllKeysAsEscapeCodes;

// Asks for the flags in force, then for the device attributes: every terminal answers the
// second, so one that answers only that does not speak the protocol.
inline constexpr std::string_view ProtocolQuery = "\x1b[?u\x1b[c";
// Pushes the flags on the terminal's stack; PopFlags restores what was there before.
std::string PushFlags(unsigned flags);
inline constexpr std::string_view PopFlags = "\x1b[<u";

namespace modifier {
inline constexpr unsigned Shift = 1;
inline constexpr unsigned Alt = 2;
inline constexpr unsigned Ctrl = 4;
inline constexpr unsigned Super = 8;
inline constexpr unsigned Hyper = 16;
inline constexpr unsigned Meta = 32;
inline constexpr unsigned CapsLock = 64;
inline constexpr unsigned NumLock = 128;
}  // namespace modifier

// The protocol's key codes that are not the character the key types.
namespace key_code {
inline constexpr std::uint32_t Tab = 9;
inline constexpr std::uint32_t Enter = 13;
inline constexpr std::uint32_t Escape = 27;
inline constexpr std::uint32_t Space = 32;
inline constexpr std::uint32_t Backspace = 127;
inline constexpr std::uint32_t KeypadEnter = 57414;
inline constexpr std::uint32_t LeftCtrl = 57442;
inline constexpr std::uint32_t RightCtrl = 57448;
}  // namespace key_code

enum class KeyEventType { Press = 1, Repeat = 2, Release = 3 };

struct KeyReport {
    // With Final 'u', a Unicode code point (the unshifted key) or one of the protocol's own
    // codes above 57343; with '~', the key's number of old (20 is F9); with a letter, 1 (the
    // letter names the key: A is Up, P is F1).
    std::uint32_t Code;
    char Final;
    unsigned Modifiers;  // bits of modifier::, 0 for none
    KeyEventType Type;
    friend bool operator==(const KeyReport&, const KeyReport&) = default;
};

// The key event a sequence reports, or nothing when it is not a key report (an answer to a
// query, a mouse report, or malformed). A missing event type is a press.
std::optional<KeyReport> ParseKeyReport(const CsiSequence& sequence);

// The program's own key text for a press or a repeat (console/keys.h: F9 is an extended key),
// so that the screens read keys as they always have; empty for a release and for keys the
// program has no text for.
std::string KeyText(const KeyReport& report);

// Which input a key works. Space is the straight key; '[' or Left Ctrl the dit paddle and ']'
// or Right Ctrl the dah paddle, the other way round when the paddles are swapped.
struct KeyRoles {
    bool PaddlesSwapped = false;
};

// The input change a key report makes, or nothing: repeats are ignored, and so are the keys
// that work no input.
std::optional<InputChange> InputFor(const KeyReport& report, const KeyRoles& roles, TimePoint at);

// Reads the terminal's answers to ProtocolQuery as they come, in order.
class ProtocolProbe {
public:
    enum class Verdict { Waiting, Speaks, DoesNotSpeak };

    // True when the sequence answered the query, so it is no key: the flags in force (the
    // terminal speaks) or the device attributes (it does not, unless the flags came first).
    bool Take(const CsiSequence& sequence);
    // Waiting until an answer comes: a terminal that answers nothing at all is the caller's
    // to give up on after a time of its choosing.
    Verdict Result() const { return m_verdict; }
    unsigned FlagsInForce() const { return m_flags; }

private:
    Verdict m_verdict = Verdict::Waiting;
    unsigned m_flags = 0;
};

}  // namespace keying
