#include "modes/character_learning.h"

#include "shell/frame.h"

namespace modes {

void CharacterLearning() { shell::DrawFrame(); }

}  // namespace modes
