#include "modes/about_screen.h"

#include "shell/frame.h"

namespace modes {

void AboutScreen() { shell::DrawFrame(); }

}  // namespace modes
