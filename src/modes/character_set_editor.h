#pragma once

namespace modes {

void CharacterSetEditor();

}  // namespace modes
