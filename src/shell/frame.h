#pragma once

namespace shell {

// Clears rows 1 to 24 and draws the double-line frame round the screen, in the colours in
// force, leaving the cursor's visibility alone and the cursor where the last write put it.
void DrawFrame();

}  // namespace shell
