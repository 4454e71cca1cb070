#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace material {

struct WordCount {
    std::string_view Word;  // upper case
    std::uint32_t Count;    // how often it comes, on the scale of the English list's counts
};

// The most common English words, by their counts in the English subtitles of the OpenSubtitles
// 2016 corpus (the FrequencyWords list, CC BY-SA 3.0): the README says which were left out.
std::span<const WordCount> EnglishWords();

// The abbreviations and Q codes of the air, with counts of our own on the same scale.
std::span<const WordCount> AirWords();

}  // namespace material
