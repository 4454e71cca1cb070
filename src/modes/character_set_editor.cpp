#include "modes/character_set_editor.h"

#include "shell/frame.h"

namespace modes {

void CharacterSetEditor() { shell::DrawFrame(); }

}  // namespace modes
