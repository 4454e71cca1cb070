#pragma once

namespace modes {

void RandomCharacters();

}  // namespace modes
