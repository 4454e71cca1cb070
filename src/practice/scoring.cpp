#include "practice/scoring.h"

#include <algorithm>

namespace practice {

namespace {

// What a line-up of the rest costs: its edits, then its characters right, the more the better.
struct Cost {
    int Edits = 0;
    int Right = 0;
    Cost Plus(int edits, int right) const { return {Edits + edits, Right + right}; }
    bool operator==(const Cost&) const = default;
    bool BetterThan(const Cost& other) const {
        return Edits != other.Edits ? Edits < other.Edits : Right > other.Right;
    }
};

}  // namespace

std::vector<Column> Align(std::string_view sent, std::string_view typed) {
    const std::size_t rows = sent.size() + 1;
    const std::size_t columns = typed.size() + 1;
    // best(i, j): the best line-up of what is left of the sent after i characters with what is
    // left of the typed after j; worked out from the ends, so that the line-up can then be
    // walked from the start.
    std::vector<Cost> best(rows * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> Cost& { return best[i * columns + j]; };
    const auto pair = [&](std::size_t i, std::size_t j) {
        const bool same = sent[i] == typed[j];
        return at(i + 1, j + 1).Plus(same ? 0 : 1, same ? 1 : 0);
    };
    const auto miss = [&](std::size_t i, std::size_t j) { return at(i + 1, j).Plus(1, 0); };
    const auto extra = [&](std::size_t i, std::size_t j) { return at(i, j + 1).Plus(1, 0); };
    for (std::size_t i = rows; i-- > 0;) {
        for (std::size_t j = columns; j-- > 0;) {
            if (i == sent.size() || j == typed.size()) {
                at(i, j) = {static_cast<int>((sent.size() - i) + (typed.size() - j)), 0};
                continue;
            }
            Cost cost = pair(i, j);
            if (miss(i, j).BetterThan(cost)) cost = miss(i, j);
            if (extra(i, j).BetterThan(cost)) cost = extra(i, j);
            at(i, j) = cost;
        }
    }
    // From the start, a column of both whenever it is as good as the best, then a miss: the
    // learner copies in order, so what is missing is most likely what came last.
    std::vector<Column> line;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < sent.size() || j < typed.size()) {
        if (i < sent.size() && j < typed.size() && pair(i, j) == at(i, j)) {
            const bool same = sent[i] == typed[j];
            line.push_back({sent[i], typed[j], same ? Mark::Right : Mark::Confused});
            ++i;
            ++j;
        } else if (i < sent.size() && (j == typed.size() || miss(i, j) == at(i, j))) {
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
