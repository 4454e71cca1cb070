// callsign-distribution [COUNT [SEED]]: draws COUNT calls (100,000) as a session would and
// prints, as Markdown, their shapes and forms and the commonest prefixes beside each prefix's
// share of the counts they are drawn by, so that what the learner hears can be checked
// against where it comes from.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "console/random.h"
#include "material/callsigns.h"
#include "material/prefixes.h"

namespace {

constexpr std::size_t PrefixesShown = 30;

struct Parts {
    std::string Prefix;
    std::string Form;
    std::size_t SuffixLength = 0;
};

// The call's own prefix and form, read as the ITU writes calls: the prefix runs to the figure
// that follows its first character.
Parts Parse(const std::string& call) {
    Parts parts;
    std::string home = call;
    const std::size_t slash = call.find('/');
    if (slash != std::string::npos) {
        if (call.compare(slash, std::string::npos, "/P") == 0 ||
            call.compare(slash, std::string::npos, "/M") == 0 ||
            call.compare(slash, std::string::npos, "/QRP") == 0) {
            parts.Form = call.substr(slash);
            home = call.substr(0, slash);
        } else {
            parts.Form = "abroad";
            home = call.substr(slash + 1);
        }
    } else {
        parts.Form = "plain";
    }
    std::size_t figure = 1;
    while (figure < home.size() && !std::isdigit(static_cast<unsigned char>(home[figure]))) {
        ++figure;
    }
    parts.Prefix = home.substr(0, figure);
    parts.SuffixLength = home.size() - figure - 1;
    return parts;
}

std::map<std::string, double> TableShares() {
    std::map<std::string, double> shares;
    double total = 0;
    for (const material::PrefixFamily& family : material::PrefixFamilies()) total += family.Calls;
    for (const material::PrefixFamily& family : material::PrefixFamilies()) {
        if (family.Seconds.empty()) {
            shares[std::string(family.Lead)] += family.Calls / total;
            continue;
        }
        for (const char second : family.Seconds) {
            shares[std::string(family.Lead) + second] +=
                family.Calls / total / static_cast<double>(family.Seconds.size());
        }
    }
    return shares;
}

// The counts of the names, in the order given.
void PrintShares(const char* title, const std::vector<std::string>& names,
                 std::map<std::string, int>& counts, int total) {
    std::printf("| %s | calls | share |\n| --- | --- | --- |\n", title);
    for (const std::string& name : names) {
        std::printf("| %s | %d | %.1f%% |\n", name.c_str(), counts[name],
                    100.0 * counts[name] / total);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 1);
    if (count <= 0) {
        std::fprintf(stderr, "usage: callsign-distribution [COUNT [SEED]]\n");
        return 2;
    }
    console::Random random;
    random.SeedWith(seed);
    const material::CallsignDrawer drawer;
    std::map<std::string, int> prefixes, shapes, forms, suffixes;
    for (int k = 0; k < count; ++k) {
        const Parts parts = Parse(drawer.Draw(random));
        ++prefixes[parts.Prefix];
        ++forms[parts.Form];
        ++suffixes[parts.SuffixLength == 1   ? "one letter"
                   : parts.SuffixLength == 2 ? "two letters"
                                             : "three letters"];
        ++shapes[std::isdigit(static_cast<unsigned char>(parts.Prefix[0])) ? "figure and letter"
                 : parts.Prefix.size() == 1                                ? "one letter"
                                                                           : "two letters"];
    }
    std::printf("%d calls, seed %u, from %zu prefixes\n\n", count, seed, drawer.PrefixCount());
    PrintShares("prefix shape", {"one letter", "two letters", "figure and letter"}, shapes, count);
    PrintShares("form", {"plain", "/P", "/M", "/QRP", "abroad"}, forms, count);
    PrintShares("suffix", {"one letter", "two letters", "three letters"}, suffixes, count);

    std::vector<std::pair<std::string, int>> commonest(prefixes.begin(), prefixes.end());
    std::stable_sort(commonest.begin(), commonest.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const std::map<std::string, double> table = TableShares();
    std::printf("| prefix | calls | share | share of the counts |\n| --- | --- | --- | --- |\n");
    int shown = 0;
    for (std::size_t k = 0; k < commonest.size() && k < PrefixesShown; ++k) {
        const auto& [prefix, calls] = commonest[k];
        const auto found = table.find(prefix);
        std::printf("| %s | %d | %.2f%% | %.2f%% |\n", prefix.c_str(), calls, 100.0 * calls / count,
                    found == table.end() ? 0.0 : 100.0 * found->second);
        shown += calls;
    }
    std::printf("| %zu others | %d | %.2f%% | |\n",
                commonest.size() - std::min(commonest.size(), PrefixesShown), count - shown,
                100.0 * (count - shown) / count);
    return 0;
}
