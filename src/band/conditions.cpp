#include "band/conditions.h"

#include <cmath>
#include <sstream>
#include <string>

#include "band/receiver_filter.h"
#include "console/setup_error.h"

namespace band {

namespace {

// The highest frequency the receiver's parts are built for, as a part of the sample rate: the
// filter's bilinear transform squeezes what lies above it.
constexpr double HighestPart = 0.45;
constexpr double LongestEcho = 0.010;  // seconds

[[noreturn]] void Refuse(const std::string& message) { throw console::SetupError{message}; }

void CheckRange(const char* what, double value, Range range, const char* unit) {
    if (range.Holds(value)) return;
    std::ostringstream message;
    message << what << " must be " << range.Lowest << " to " << range.Highest << unit << ", not "
            << value;
    Refuse(message.str());
}

void CheckFading(const Fading& fade) {
    CheckRange("the fading's rate", fade.RateHz, FadingRateRange, " Hz");
    if (fade.DepthDb) CheckRange("the fading's depth", *fade.DepthDb, FadingDepthRange, " dB");
    if (!(fade.EchoSeconds >= 0.0 && fade.EchoSeconds <= LongestEcho)) {
        Refuse("the second path's delay must be 0 to 10 ms");
    }
    if (fade.DepthDb && fade.EchoSeconds > 0.0) {
        Refuse("a fading with a depth has one path, not two");
    }
}

void CheckStation(const Station& station, const Signal& signal) {
    CheckRange("a station's level", station.LevelDb, StationLevelRange, " dB");
    const double pitch = signal.PitchHz + station.OffsetHz;
    if (!(pitch > 0.0 && pitch <= HighestPart * signal.SampleRate)) {
        Refuse("a station's pitch must be above 0 Hz and within what the sample rate carries");
    }
    for (const KeyedSpan& span : station.Keying) {
        if (span.Frames < 0) Refuse("a station's schedule cannot have a span shorter than 0");
    }
}

}  // namespace

Conditions ProfileConditions(Profile profile) {
    struct Shape {
        double EchoSeconds;
        double SpreadHz;
        double SnrDb;
    };
    const Shape shape = profile == Profile::Good       ? Shape{0.0005, 0.1, 20.0}
                        : profile == Profile::Moderate ? Shape{0.001, 0.5, 10.0}
                                                       : Shape{0.002, 1.0, 3.0};
    Conditions conditions;
    conditions.SnrDb = shape.SnrDb;
    conditions.Fade = Fading{shape.SpreadHz, std::nullopt, shape.EchoSeconds};
    return conditions;
}

void CheckConditions(const Conditions& conditions, const Signal& signal) {
    if (!(signal.SampleRate > 0 && signal.PitchHz > 0.0 &&
          signal.PitchHz < HighestPart * signal.SampleRate && signal.KeyDownAmplitude > 0.0)) {
        Refuse("the wanted signal needs a pitch within what its sample rate carries");
    }
    if (!conditions.Any()) return;
    const double bandwidth = conditions.BandwidthHz.value_or(DefaultBandwidth);
    CheckRange("the receiver's bandwidth", bandwidth, BandwidthRange, " Hz");
    if (Passband::Around(signal.PitchHz, bandwidth).HighHz > HighestPart * signal.SampleRate) {
        Refuse("the receiver's bandwidth reaches past what the sample rate carries");
    }
    if (conditions.SnrDb) {
        CheckRange("the signal-to-noise ratio", *conditions.SnrDb, SnrRange, " dB");
    }
    if (conditions.Fade) CheckFading(*conditions.Fade);
    if (conditions.Stations.size() > MostStations) Refuse("there can be at most 16 other stations");
    for (const Station& station : conditions.Stations) CheckStation(station, signal);
    if (conditions.StaticLevel) {
        CheckRange("the static's level", *conditions.StaticLevel, StaticLevelRange, "");
    }
    if (conditions.ChirpHz) CheckRange("the chirp", *conditions.ChirpHz, ChirpRange, " Hz");
    if (conditions.ChirpHz &&
        signal.PitchHz + *conditions.ChirpHz > HighestPart * signal.SampleRate) {
        Refuse("the chirp takes the pitch past what the sample rate carries");
    }
}

}  // namespace band
