#include "practice/scoring.h"

#include <algorithm>

namespace practice {

std::vector<Column> Align(std::string_view sent, std::string_view typed) {
    const std::size_t rows = sent.size() + 1;
    const std::size_t columns = typed.size() + 1;
    // cost(i, j): the fewest edits from what is left of the sent after i characters to what is
    // left of the typed after j; worked out from the ends, so that the line-up can then be
    // walked from the start.
    std::vector<int> cost(rows * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * columns + j]; };
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            if (i == sent.size() || j == typed.size()) {
                at(i, j) = static_cast<int>((sent.size() - i) + (typed.size() - j));
                continue;
            }
            const int change = sent[i] == typed[j] ? 0 : 1;
            at(i, j) = std::min({at(i + 1, j + 1) + change, at(i + 1, j) + 1, at(i, j + 1) + 1});
        }
    }
    // From the start, a column of both whenever it is as cheap as the best, then a miss: the
    // learner copies in order, so what is missing is most likely what came last.
    std::vector<Column> line;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < sent.size() || j < typed.size()) {
        if (i < sent.size() && j < typed.size()) {
            const bool same = sent[i] == typed[j];
            if (at(i, j) == at(i + 1, j + 1) + (same ? 0 : 1)) {
                line.push_back({sent[i], typed[j], same ? Mark::Right : Mark::Confused});
                ++i;
                ++j;
                continue;
            }
        }
        if (i < sent.size() && at(i, j) == at(i + 1, j) + 1) {
            line.push_back({sent[i], '\0', Mark::Missed});
            ++i;
        } else {
            line.push_back({'\0', typed[j], Mark::Extra});
            ++j;
        }
    }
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
