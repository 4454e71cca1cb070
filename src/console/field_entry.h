#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

inline constexpr std::size_t FieldLength = 255;

// The first field of an entered line: leading blanks and tabs skipped; a text opening with a
// double quote runs to the next one (or the end) unchanged; any other text runs to the first
// comma, trailing blanks dropped. Nothing but blanks may follow: otherwise there is no field
// and the entry must be redone.
std::optional<std::string> ParseField(std::string_view line);

}  // namespace console
