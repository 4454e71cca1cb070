// morse-table: prints the program's own Morse table, a character and its pattern a line, for
// the benchmark script's schedules; the table stays written once, in the program.
#include <cstdio>

#include "morse/code_table.h"

int main() {
    for (const morse::CodeEntry& entry : morse::MorseCodeTable) {
        std::printf("%c %.*s\n", entry.Character, static_cast<int>(entry.Pattern.size()),
                    entry.Pattern.data());
    }
    return 0;
}
