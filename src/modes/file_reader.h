#pragma once

namespace modes {

void FileReader();

}  // namespace modes
