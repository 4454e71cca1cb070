#include "program/command_line.h"

#include "shell/settings.h"
#include "shell/text.h"

namespace program {

using namespace shell;

std::string CharacterSetFromCommandLine(std::string_view text) {
    // The start file ends its line with CR LF; run by a Unix shell, the CR stays on the last
    // word. Dropping it lets the set written there come back as it was.
    if (text.ends_with('\r')) text.remove_suffix(1);
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string{DefaultCharacterSet};
    return UpperCase(text.substr(start, CharacterSetLength));
}

}  // namespace program
