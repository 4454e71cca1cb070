#include "shell/text.h"

namespace shell {

std::string UpperCase(std::string_view text) {
    std::string upper{text};
    for (char& character : upper) {
        if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
    }
    return upper;
}

}  // namespace shell
