#include "console/field_entry.h"

namespace console {

std::optional<std::string> ParseField(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string{};
    std::string_view rest = line.substr(start);
    std::string field;
    std::string_view after;
    if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::string{rest.substr(1)};
        field = rest.substr(1, close - 1);
        after = rest.substr(close + 1);
    } else {
        const std::size_t comma = rest.find(',');
        field = rest.substr(0, comma);
        after = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma);
        field.erase(field.find_last_not_of(' ') + 1);
    }
    if (after.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    return field;
}

}  // namespace console
