#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/field_entry.h"

namespace console {

class Device;

enum class FunctionKey { F9, F10 };

// Takes keys in from the device. F9 and F10 are captured here, in the order pressed and once
// each until taken, and never handed out as keys.
class Keyboard {
public:
    // Keys typed ahead, a paste among them, are all kept up to a field's length and its Enter;
    // beyond that, ordinary keys are dropped so that F9 and F10 are still captured at once.
    static constexpr std::size_t BufferSize = FieldLength + 1;

    explicit Keyboard(Device& device) : m_device(device) {}

    void Pump();
    std::string TakeKey();  // empty when no key waits
    std::optional<FunctionKey> TakeFunctionKey();
    // For F9's return to the menu: drops the keys typed before the last press of the F9 last
    // taken, which were typed for the screen it leaves. Those typed after it stay, for the menu.
    void DropKeysTypedBeforeF9();

private:
    struct Captured {
        FunctionKey Key;
        std::uint64_t KeysBefore;  // the count of keys kept when it was last pressed
    };
    void Capture(FunctionKey key);

    Device& m_device;
    std::deque<std::string> m_keys;
    std::uint64_t m_keysKept = 0;   // in all, since the start
    std::uint64_t m_keysTaken = 0;  // in all, since the start; the front of m_keys is the next
    std::vector<Captured> m_functionKeys;
    std::uint64_t m_keysBeforeTakenF9 = 0;
};

}  // namespace console
