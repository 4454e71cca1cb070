#include "shell/command_line.h"

#include "shell/settings.h"
#include "shell/text.h"

namespace shell {

std::string CommandLineText(int argc, const char* const* argv) {
    std::string text;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) text += ' ';
        text += argv[index];
    }
    return text;
}

std::string CharacterSetFromCommandLine(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::string{DefaultCharacterSet};
    return UpperCase(text.substr(start, CharacterSetLength));
}

}  // namespace shell
