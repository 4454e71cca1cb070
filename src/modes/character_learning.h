#pragma once

namespace modes {

void CharacterLearning();

}  // namespace modes
