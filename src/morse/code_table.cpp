#include "morse/code_table.h"

namespace morse {

std::optional<std::string_view> LookUp(std::string_view text) {
    if (text.size() != 1) return std::nullopt;
    for (const CodeEntry& entry : MorseCodeTable) {
        if (entry.Character == text[0]) return entry.Pattern;
    }
    return std::nullopt;
}

}  // namespace morse
