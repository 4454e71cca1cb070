#include "console/keyboard.h"

#include <algorithm>

#include "console/device.h"
#include "console/keys.h"

namespace console {

void Keyboard::Pump() {
    for (std::string key = m_device.ReadKey(); !key.empty(); key = m_device.ReadKey()) {
        if (key == ExtendedKey(scan::F9)) {
            Capture(FunctionKey::F9);
        } else if (key == ExtendedKey(scan::F10)) {
            Capture(FunctionKey::F10);
        } else if (m_keys.size() < BufferSize) {
            m_keys.push_back(std::move(key));
            ++m_keysKept;
        }
    }
}

void Keyboard::Capture(FunctionKey key) {
    // A second press before the first is acted on counts once, where it was last pressed.
    const auto pressed = std::find_if(m_functionKeys.begin(), m_functionKeys.end(),
                                      [key](const Captured& each) { return each.Key == key; });
    if (pressed == m_functionKeys.end()) {
        m_functionKeys.push_back({key, m_keysKept});
    } else {
        pressed->KeysBefore = m_keysKept;
    }
}

std::string Keyboard::TakeKey() {
    if (m_keys.empty()) return {};
    std::string key = std::move(m_keys.front());
    m_keys.pop_front();
    ++m_keysTaken;
    return key;
}

std::optional<FunctionKey> Keyboard::TakeFunctionKey() {
    if (m_functionKeys.empty()) return std::nullopt;
    const Captured taken = m_functionKeys.front();
    m_functionKeys.erase(m_functionKeys.begin());
    if (taken.Key == FunctionKey::F9) m_keysBeforeTakenF9 = taken.KeysBefore;
    return taken.Key;
}

void Keyboard::DropKeysTypedBeforeF9() {
    while (m_keysTaken < m_keysBeforeTakenF9 && !m_keys.empty()) TakeKey();
}

}  // namespace console
