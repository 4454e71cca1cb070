#pragma once

namespace modes {

void AboutScreen();

}  // namespace modes
