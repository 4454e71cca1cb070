#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "console/random.h"
#include "console/setup_error.h"
#include "material/callsigns.h"

namespace {

using namespace material;

// The ITU's shape, written out apart from the generator: an optional prefix and figure of the
// country visited and a slash, the prefix (one or two letters, or a figure and a letter), a
// figure, one to three letters, and an optional /P, /M or /QRP.
const std::regex CallShape(
    "^(?:([A-Z]{1,2}|[0-9][A-Z])[0-9]/)?([A-Z]{1,2}|[0-9][A-Z])[0-9]([A-Z]{1,3})(/P|/M|/QRP)?$");

std::string Calls(std::string_view characters, std::uint32_t seed, int count) {
    console::Random random;
    random.SeedWith(seed);
    const CallsignDrawer drawer(characters);
    std::string calls;
    for (int k = 0; k < count; ++k) calls += (k > 0 ? " " : "") + drawer.Draw(random);
    return calls;
}

bool IsUnitedStates(const std::string& prefix) {
    if (prefix == "K" || prefix == "W" || prefix == "N") return true;
    if (prefix.size() != 2) return false;
    return prefix[0] == 'K' || prefix[0] == 'W' || prefix[0] == 'N' ||
           (prefix[0] == 'A' && prefix[1] >= 'A' && prefix[1] <= 'L');
}

TEST(CallsignsTest, EveryCallHasTheItuShapeInTheProportionsOfTheAir) {
    console::Random random;
    random.SeedWith(2024);
    const CallsignDrawer drawer;
    constexpr int Draws = 100'000;
    std::map<std::string, int> forms, prefixShapes, suffixLengths, regions;
    for (int k = 0; k < Draws; ++k) {
        const std::string call = drawer.Draw(random);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(call, parts, CallShape)) << call;
        ASSERT_FALSE(parts[1].matched && parts[4].matched) << call;  // one slash at most
        ++forms[parts[1].matched ? "abroad" : parts[4].matched ? parts[4].str() : "plain"];
        const std::string prefix = parts[2].str();
        ++prefixShapes[std::isdigit(static_cast<unsigned char>(prefix[0])) ? "figure and letter"
                       : prefix.size() == 1                                ? "one letter"
                                                                           : "two letters"];
        ++suffixLengths[std::to_string(parts[3].length())];
        if (IsUnitedStates(prefix)) ++regions["United States"];
        if (prefix[0] == 'D' && prefix.size() == 2 && prefix[1] <= 'R') ++regions["Germany"];
        if (prefix[0] == 'J' || prefix[0] == '7') ++regions["Japan"];
        if (prefix == "9A") ++regions["Croatia"];
    }
    auto percent = [&](const std::map<std::string, int>& counts, const std::string& key) {
        const auto found = counts.find(key);
        return found == counts.end() ? 0.0 : 100.0 * found->second / Draws;
    };
    struct Bound {
        const std::map<std::string, int>* Counts;
        const char* Key;
        double Lowest, Highest;  // percent of all calls
    };
    const Bound bounds[] = {
        // The forms, about one in eight with a slash.
        {&forms, "plain", 87, 89},
        {&forms, "/P", 3.5, 4.5},
        {&forms, "/M", 1.6, 2.4},
        {&forms, "/QRP", 1.6, 2.4},
        {&forms, "abroad", 3.5, 4.5},
        // K1ABC and G4ABC are common, 9A1ABC and 2E0ABC rare, DL1ABC most of all.
        {&prefixShapes, "one letter", 22, 28},
        {&prefixShapes, "two letters", 70, 76},
        {&prefixShapes, "figure and letter", 1, 3},
        {&suffixLengths, "1", 9, 11},
        {&suffixLengths, "2", 33.5, 36.5},
        {&suffixLengths, "3", 53.5, 56.5},
        // Heard in contests: the United States most, Germany and Japan next, Croatia a few.
        {&regions, "United States", 30, 40},
        {&regions, "Germany", 6, 10},
        {&regions, "Japan", 4, 8},
        {&regions, "Croatia", 0.3, 1},
    };
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.Key);
        EXPECT_GE(percent(*bound.Counts, bound.Key), bound.Lowest);
        EXPECT_LE(percent(*bound.Counts, bound.Key), bound.Highest);
    }
}

TEST(CallsignsTest, ACharacterSetKeepsTheCallsToItsCharacters) {
    struct Case {
        const char* Name;
        std::string_view Characters;
        bool Slashes;  // whether any call carries one
        bool LowPower;
    };
    const Case cases[] = {
        {"letters and figures", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", false, false},
        {"an early lesson", "KMURESNAPTLWI5", false, false},
        {"with the slash, without Q", "KMURESNAPTLWI5/", true, false},
        {"everything", AllCallCharacters, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string calls = Calls(test.Characters, 9, 3000);
        EXPECT_EQ(calls.find_first_not_of(std::string(test.Characters) + " "), std::string::npos);
        EXPECT_EQ(calls.find('/') != std::string::npos, test.Slashes);
        EXPECT_EQ(calls.find("/QRP") != std::string::npos, test.LowPower);
    }
    for (const char* characters : {"KMURES", "0123456789", "1/", "Q1", ""}) {
        SCOPED_TRACE(characters);
        EXPECT_THROW(CallsignDrawer{characters}, console::SetupError);
    }
    // One prefix: every call plain, since none can be from abroad.
    EXPECT_EQ(Calls("K1/", 3, 4), "K1KKK K1KKK K1K K1KKK");
}

TEST(CallsignsTest, TheSameSeedGivesTheSameCalls) {
    EXPECT_EQ(Calls(AllCallCharacters, 3, 50), Calls(AllCallCharacters, 3, 50));
    EXPECT_NE(Calls(AllCallCharacters, 3, 50), Calls(AllCallCharacters, 4, 50));
    // A golden for one seed: a change in the prefixes, their weights or the drawing shows here.
    EXPECT_EQ(Calls(AllCallCharacters, 7, 10),
              "KC7LZ DL9OG W0GA G6UIJ W6RX KB3YYG YL6YW AA5XYD G3JRF W2MPJ");
}

}  // namespace
