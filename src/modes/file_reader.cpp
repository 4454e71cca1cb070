#include "modes/file_reader.h"

#include "shell/frame.h"

namespace modes {

void FileReader() { shell::DrawFrame(); }

}  // namespace modes
