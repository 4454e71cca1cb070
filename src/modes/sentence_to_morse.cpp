#include "modes/sentence_to_morse.h"

#include "shell/frame.h"

namespace modes {

void SentenceToMorse() { shell::DrawFrame(); }

}  // namespace modes
