#pragma once

#include <span>
#include <string_view>

namespace material {

// Prefixes of the shape the ITU gives them (one or two letters, or a figure and a letter) that
// share a count: the prefix Lead alone when Seconds is empty, otherwise Lead followed by any one
// of Seconds, each of them as often as the others.
struct PrefixFamily {
    std::string_view Lead;
    std::string_view Seconds;
    int Calls;  // the calls of the family heard in contests (README: where the counts come from)
};

// The families in the proportions that stations of each are heard.
std::span<const PrefixFamily> PrefixFamilies();

}  // namespace material
