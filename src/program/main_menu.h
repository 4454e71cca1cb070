#pragma once

namespace program {

// The home screen and dispatcher. Every way back from a mode (its end, F9, a missing file)
// enters it again from its start. Never returns; the program ends from it by QuitProgram.
[[noreturn]] void MainMenu();

}  // namespace program
