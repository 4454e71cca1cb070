#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/random.h"
#include "console/time_of_day.h"

namespace {

TEST(RandomTest, ValuesLieInTheHalfOpenUnitRangeWithAtLeast24Bits) {
    for (const float seed : {0.0f, 0.01f, 43200.5f, 86399.99f}) {
        SCOPED_TRACE(seed);
        console::Random random;
        random.Seed(seed);
        constexpr int Draws = 100000;
        std::unordered_set<long long> cells;  // which of 2^24 equal parts each value falls in
        double sum = 0.0;
        for (int draw = 0; draw < Draws; ++draw) {
            const double value = random.Next();
            ASSERT_GE(value, 0.0);
            ASSERT_LT(value, 1.0);
            // The mode picks from a set by scaling: that index must stay inside the set.
            ASSERT_LT(static_cast<int>(std::floor(value * 36.0)), 36);
            sum += value;
            cells.insert(static_cast<long long>(std::floor(value * 16777216.0)));
        }
        EXPECT_NEAR(sum / Draws, 0.5, 0.01);
        // Coarser values would fall into at most 65536 parts, or repeat far more often.
        EXPECT_GT(cells.size(), 99000u);
    }
}

TEST(RandomTest, TheSeedPicksTheSequence) {
    auto firstValues = [](float seed) {
        console::Random random;
        random.Seed(seed);
        std::vector<double> values;
        for (int draw = 0; draw < 8; ++draw) values.push_back(random.Next());
        return values;
    };
    EXPECT_EQ(firstValues(1234.56f), firstValues(1234.56f));
    EXPECT_NE(firstValues(1234.56f), firstValues(1234.57f));  // hundredths count
}

// Local time is read through the time zone: the test pins it to UTC and puts it back.
class UtcZone {
public:
    UtcZone() {
        if (const char* zone = std::getenv("TZ")) m_saved = zone;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    ~UtcZone() {
        if (m_saved) {
            ::setenv("TZ", m_saved->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    std::optional<std::string> m_saved;
};

TEST(TimeOfDayTest, SecondsSinceMidnightWithHundredths) {
    UtcZone utc;
    using namespace std::chrono;
    const auto midnight = system_clock::from_time_t(1'700'006'400);  // 2023-11-15 00:00:00 UTC
    struct Case {
        milliseconds SinceMidnight;
        float Seconds;
    };
    const Case cases[] = {
        {milliseconds(0), 0.0f},
        {milliseconds(9), 0.0f},  // hundredths are cut, not rounded
        {milliseconds(10), 0.01f},
        {hours(12) + minutes(34) + seconds(56) + milliseconds(789), 45296.78f},
        {hours(12) + milliseconds(999), 43200.99f},
        {hours(23) + minutes(59) + seconds(59) + milliseconds(999), 86399.99f},
        {hours(24), 0.0f},  // it starts again at midnight
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.SinceMidnight.count());
        EXPECT_FLOAT_EQ(console::SecondsSinceMidnightAt(midnight + test.SinceMidnight),
                        test.Seconds);
    }
}

}  // namespace
