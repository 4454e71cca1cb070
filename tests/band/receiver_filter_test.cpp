#include "band/receiver_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using band::Passband;
using band::ReceiverFilter;

double Db(double gain) { return 20.0 * std::log10(gain); }

struct Shape {
    int Rate;
    double Pitch;
    double Bandwidth;
    Passband Expected;
    std::vector<double> Stopped;  // frequencies at least 25 dB down
};

// Centred on the pitch where it fits; where its lower edge would fall under 100 Hz it slides
// up and keeps its width. The extremes of rate and pitch put the poles close to 1 and close
// to half the rate. The skirts are those of eight poles: a bandwidth beyond either edge is
// well down (more than a bandwidth on the wide filters' upper side, which is geometric).
const Shape Shapes[] = {
    {48000, 950, 500, {700, 1200}, {200, 1700}}, {48000, 950, 250, {825, 1075}, {575, 1325}},
    {48000, 950, 2400, {100, 2500}, {45, 6000}}, {8000, 2000, 3000, {500, 3500}, {180}},
    {192000, 200, 100, {150, 250}, {50, 350}},   {192000, 200, 3000, {100, 3100}, {45, 7000}},
};

TEST(ReceiverFilterTest, PassesThePitchWholeAndTheBandToItsEdges) {
    for (const Shape& shape : Shapes) {
        SCOPED_TRACE(testing::Message() << shape.Rate << " Hz, " << shape.Pitch << " Hz pitch, "
                                        << shape.Bandwidth << " Hz wide");
        const Passband passband = Passband::Around(shape.Pitch, shape.Bandwidth);
        EXPECT_DOUBLE_EQ(passband.LowHz, shape.Expected.LowHz);
        EXPECT_DOUBLE_EQ(passband.HighHz, shape.Expected.HighHz);
        const ReceiverFilter filter(passband, shape.Pitch, shape.Rate);
        EXPECT_NEAR(filter.GainAt(shape.Pitch), 1.0, 1e-9);
        EXPECT_NEAR(Db(filter.GainAt(passband.LowHz)), -3.0, 0.1);
        EXPECT_NEAR(Db(filter.GainAt(passband.HighHz)), -3.0, 0.1);
        for (const double stopped : shape.Stopped) {
            EXPECT_LT(Db(filter.GainAt(stopped)), -25.0) << stopped << " Hz";
        }
    }
}

// The noise's level is set by the sum of the squared impulse response; it must be the
// response's power over the whole spectrum, however slowly the response dies away.
TEST(ReceiverFilterTest, NoiseGainIsThePowerOfTheResponseOverTheSpectrum) {
    for (const Shape& shape : Shapes) {
        SCOPED_TRACE(testing::Message() << shape.Rate << " Hz, " << shape.Bandwidth << " Hz wide");
        const ReceiverFilter filter(Passband::Around(shape.Pitch, shape.Bandwidth), shape.Pitch,
                                    shape.Rate);
        constexpr int Steps = 400000;
        const double step = shape.Rate / 2.0 / Steps;
        double integral = 0.0;
        for (int n = 0; n < Steps; ++n) {
            const double gain = filter.GainAt((n + 0.5) * step);
            integral += gain * gain * step;
        }
        EXPECT_NEAR(filter.NoiseGain() / (2.0 * integral / shape.Rate), 1.0, 1e-3);
    }
}

// Once the input fell silent, the recurrences' rounding kept a ringing of about 1e-322 alive
// for good: numbers under the normal range, which many processors compute a hundred times
// slower, on the sound thread. A state that small is now put to zero at the end of a block.
TEST(ReceiverFilterTest, RingingDiesAwayToZeroNotIntoSubnormalNumbers) {
    ReceiverFilter filter(Passband::Around(950, 500), 950, 48000);
    std::vector<double> block(48000, 0.0);
    block[0] = 1.0;
    for (int second = 0; second < 5; ++second) {
        filter.Process(block);
        std::fill(block.begin(), block.end(), 0.0);
    }
    filter.Process(block);
    EXPECT_TRUE(
        std::all_of(block.begin(), block.end(), [](double sample) { return sample == 0.0; }))
        << "last: " << block.back();
}

}  // namespace
