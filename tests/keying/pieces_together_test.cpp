// The pieces joined as the sending screen will join them: the terminal's key reports, or the
// paddles, through the keyer, into the decoder.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "keying/fist_decoder.h"
#include "keying/key_protocol.h"
#include "keying/keyer.h"

namespace keying {
namespace {

using std::chrono::milliseconds;

const TimePoint Start = TimePoint{} + std::chrono::seconds(3);

struct Report {
    std::string Parameters;  // of CSI ... u
    int AtMilliseconds;
};

// Runs reports through the keyer and the decoder, each woken when it says it is due, until
// neither has anything more to do: the silence at the end is a word space.
std::string Send(KeyerMode mode, const std::vector<Report>& reports) {
    Keyer keyer(mode, 20);
    FistDecoder decoder;
    std::string text;
    const auto runUntil = [&](TimePoint limit) {
        for (;;) {
            const auto keyerNext = keyer.NextChange();
            const auto decoderNext = decoder.NextDecision();
            TimePoint next = limit;
            if (keyerNext && *keyerNext < next) next = *keyerNext;
            if (decoderNext && *decoderNext < next) next = *decoderNext;
            if (next == limit && limit == TimePoint::max()) return;
            for (const KeyEvent& event : keyer.Advance(next)) decoder.Take(event);
            text += decoder.Advance(next);
            if (next == limit) return;
        }
    };
    for (const Report& report : reports) {
        const TimePoint at = Start + milliseconds(report.AtMilliseconds);
        runUntil(at);
        const auto key = ParseKeyReport({report.Parameters, 'u'});
        EXPECT_TRUE(key) << report.Parameters;
        if (!key) continue;
        if (const auto change = InputFor(*key, KeyRoles{}, at)) keyer.Take(*change);
    }
    runUntil(TimePoint::max());
    return text + decoder.Finish();
}

TEST(PiecesTogether, SpaceOnAStraightKeySendsParis) {
    // PARIS at 20 WPM: a dot is 60 ms; the repeats of a held Space are ignored.
    std::vector<Report> reports;
    int time = 0;
    for (const std::string_view pattern : {".--.", ".-", ".-.", "..", "..."}) {
        for (const char mark : pattern) {
            reports.push_back({"32", time});
            if (mark == '-') reports.push_back({"32;1:2", time + 100});
            time += mark == '-' ? 180 : 60;
            reports.push_back({"32;1:3", time});
            time += 60;
        }
        time += 120;
    }
    EXPECT_EQ(Send(KeyerMode::Straight, reports), "PARIS ");
}

TEST(PiecesTogether, SqueezedCtrlKeysOnAnIambicKeyerSendCq) {
    // C in mode B: squeeze dah first and let go in the second dah. Q: dahs held, the dit
    // tapped in the second dah, dahs held on for the last.
    const std::vector<Report> reports = {
        {"57448;5", 0},     {"57442;5", 30},     {"57448;1:3", 400},
        {"57442;1:3", 400}, {"57448;5", 840},    {"57448;5:2", 950},
        {"57442;5", 1150},  {"57442;1:3", 1200}, {"57448;1:3", 1460},
    };
    EXPECT_EQ(Send(KeyerMode::IambicB, reports), "CQ ");
}

}  // namespace
}  // namespace keying
