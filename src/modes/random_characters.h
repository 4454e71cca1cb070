#pragma once

namespace modes {

void RandomCharacters();

// The figure shown after a sending, five positions to a word, exact halves going to the even
// neighbour. A sending across midnight counts the day it crossed; no time at all gives 0.
long long WordsPerMinuteFigure(float positions, double start, double end);

}  // namespace modes
