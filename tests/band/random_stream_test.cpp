#include "band/random_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using band::RandomStream;
using band::StreamName;

// The ziggurat's layers, wedges and tail each carry their part of the curve: a wrong edge
// shows in the variance, a wrong wedge test in the kurtosis, a wrong tail beyond 3.65.
TEST(RandomStreamTest, GaussianHasTheNormalMomentsAndTails) {
    RandomStream stream(1, StreamName::Noise);
    constexpr int Draws = 4'000'000;
    double sum = 0.0, squares = 0.0, cubes = 0.0, fourths = 0.0;
    int beyond[5] = {};
    for (int n = 0; n < Draws; ++n) {
        const double x = stream.Gaussian();
        sum += x;
        squares += x * x;
        cubes += x * x * x;
        fourths += x * x * x * x;
        for (int k = 1; k <= 4; ++k) beyond[k] += std::abs(x) > k;
    }
    EXPECT_NEAR(sum / Draws, 0.0, 0.003);
    EXPECT_NEAR(squares / Draws, 1.0, 0.004);
    EXPECT_NEAR(cubes / Draws, 0.0, 0.01);
    EXPECT_NEAR(fourths / Draws, 3.0, 0.03);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const double expected = std::erfc(k / std::sqrt(2.0));
        EXPECT_NEAR(beyond[k] / (Draws * expected), 1.0, k < 4 ? 0.03 : 0.15);
    }
}

// Each part of the band draws from its own stream: another seed, part or station gives
// numbers unrelated to these, the same ones the same numbers.
TEST(RandomStreamTest, StreamsAreTheirSeedsAndNamesAlone) {
    const auto draws = [](RandomStream stream) {
        std::vector<double> values(100000);
        for (double& value : values) value = stream.Uniform() - 0.5;
        return values;
    };
    const std::vector<double> first = draws(RandomStream(3, StreamName::Noise));
    EXPECT_TRUE(draws(RandomStream(3, StreamName::Noise)) == first);
    for (const RandomStream& other :
         {RandomStream(4, StreamName::Noise), RandomStream(3, StreamName::Static),
          RandomStream(3, StreamName::Noise, 1)}) {
        const std::vector<double> second = draws(other);
        double product = 0.0;
        for (std::size_t n = 0; n < first.size(); ++n) product += first[n] * second[n];
        // Twelve times the mean product is their correlation; chance leaves it near 0.003.
        EXPECT_LT(std::abs(12.0 * product / static_cast<double>(first.size())), 0.015);
    }
}

}  // namespace
