#include "practice/scoring.h"

#include <algorithm>

namespace practice {

std::vector<Column> Align(std::string_view sent, std::string_view typed) {
    const std::size_t rows = sent.size() + 1;
    const std::size_t columns = typed.size() + 1;
    // cost[i * columns + j]: the fewest edits from the first i sent to the first j typed.
    std::vector<int> cost(rows * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * columns + j]; };
    for (std::size_t i = 0; i < rows; ++i) at(i, 0) = static_cast<int>(i);
    for (std::size_t j = 0; j < columns; ++j) at(0, j) = static_cast<int>(j);
    for (std::size_t i = 1; i < rows; ++i) {
        for (std::size_t j = 1; j < columns; ++j) {
            const int change = sent[i - 1] == typed[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j - 1) + change, at(i - 1, j) + 1, at(i, j - 1) + 1});
        }
    }
    // Back from the end, taking the diagonal whenever it is as cheap as the best.
    std::vector<Column> line;
    std::size_t i = sent.size();
    std::size_t j = typed.size();
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0) {
            const bool same = sent[i - 1] == typed[j - 1];
            if (at(i, j) == at(i - 1, j - 1) + (same ? 0 : 1)) {
                line.push_back({sent[i - 1], typed[j - 1], same ? Mark::Right : Mark::Confused});
                --i;
                --j;
                continue;
            }
        }
        if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
            line.push_back({sent[i - 1], '\0', Mark::Missed});
            --i;
        } else {
            line.push_back({'\0', typed[j - 1], Mark::Extra});
            --j;
        }
    }
    std::reverse(line.begin(), line.end());
    return line;
}

void Tally::Add(const std::vector<Column>& columns) {
    for (const Column& column : columns) {
        if (column.How == Mark::Extra) {
            ++Extra;
            continue;
        }
        CharacterScore& score = Characters[column.Sent];
        ++score.Sent;
        if (column.How == Mark::Right) ++score.Right;
        if (column.How == Mark::Missed) ++score.Missed;
        if (column.How == Mark::Confused) ++Confusions[{column.Sent, column.Typed}];
    }
}

int Tally::Sent() const {
    int sent = 0;
    for (const auto& [character, score] : Characters) sent += score.Sent;
    return sent;
}

int Tally::Right() const {
    int right = 0;
    for (const auto& [character, score] : Characters) right += score.Right;
    return right;
}

std::vector<Confusion> MostFrequent(const std::map<std::pair<char, char>, int>& confusions,
                                    std::size_t most) {
    std::vector<Confusion> list;
    for (const auto& [pair, count] : confusions) list.push_back({pair.first, pair.second, count});
    std::stable_sort(list.begin(), list.end(),
                     [](const Confusion& a, const Confusion& b) { return a.Count > b.Count; });
    if (list.size() > most) list.resize(most);
    return list;
}

int Percent(int right, int sent) {
    if (sent <= 0) return 0;
    return static_cast<int>(static_cast<long long>(right) * 100 / sent);
}

}  // namespace practice
