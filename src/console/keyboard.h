#pragma once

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

private:
    void Capture(FunctionKey key);

    Device& m_device;
    std::deque<std::string> m_keys;
    std::vector<FunctionKey> m_functionKeys;
};

}  // namespace console
