#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace console {

class Device;

enum class FunctionKey { F9, F10 };

// Takes keys in from the device. F9 and F10 are captured here, in the order pressed and once
// each until taken, and never handed out as keys.
class Keyboard {
public:
    static constexpr std::size_t BufferSize = 64;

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
