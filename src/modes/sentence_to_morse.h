#pragma once

namespace modes {

void SentenceToMorse();

}  // namespace modes
