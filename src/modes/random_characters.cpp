#include "modes/random_characters.h"

#include "shell/frame.h"

namespace modes {

void RandomCharacters() { shell::DrawFrame(); }

}  // namespace modes
