#include "console/printable.h"

#include <cstdio>

namespace console {

std::string Printable(std::string_view text) {
    std::string printable;
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        if (code < 32 || code == 127) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            printable += escaped;
        } else {
            printable += character;
        }
    }
    return printable;
}

}  // namespace console
