#include "keying/key_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/key_mapping.h"

namespace keying {
namespace {

using std::chrono::milliseconds;

const TimePoint At = TimePoint{} + milliseconds(1500);

struct ReportCase {
    std::string_view Parameters;
    char Final;
    std::optional<KeyReport> Expected;
};

TEST(KeyProtocol, ReadsPressRepeatAndReleaseWithTheirModifiers) {
    using enum KeyEventType;
    const ReportCase cases[] = {
        {"32", 'u', KeyReport{32, 'u', 0, Press}},
        {"32;1:1", 'u', KeyReport{32, 'u', 0, Press}},
        {"32;1:2", 'u', KeyReport{32, 'u', 0, Repeat}},
        {"32;1:3", 'u', KeyReport{32, 'u', 0, Release}},
        {"32;:3", 'u', KeyReport{32, 'u', 0, Release}},
        // Ctrl down reports itself among the modifiers; its release no longer does.
        {"57442;5", 'u', KeyReport{key_code::LeftCtrl, 'u', modifier::Ctrl, Press}},
        {"57442;1:3", 'u', KeyReport{key_code::LeftCtrl, 'u', 0, Release}},
        {"57448;5:1", 'u', KeyReport{key_code::RightCtrl, 'u', modifier::Ctrl, Press}},
        {"91;2", 'u', KeyReport{'[', 'u', modifier::Shift, Press}},
        {"93;3:3", 'u', KeyReport{']', 'u', modifier::Alt, Release}},
        {"93;69:2", 'u', KeyReport{']', 'u', modifier::Ctrl | modifier::CapsLock, Repeat}},
        // Alternate keys and the typed text come only with flags not pushed, but are skipped.
        {"97:65;2", 'u', KeyReport{'a', 'u', modifier::Shift, Press}},
        {"97;2;65", 'u', KeyReport{'a', 'u', modifier::Shift, Press}},
        {"20", '~', KeyReport{20, '~', 0, Press}},
        {"21;1:3", '~', KeyReport{21, '~', 0, Release}},
        {"", 'A', KeyReport{1, 'A', 0, Press}},
        {"1;5:3", 'D', KeyReport{1, 'D', modifier::Ctrl, Release}},
        // Not key reports: the query's answers, a mouse report, a cursor position report.
        {"?0", 'u', std::nullopt},
        {"?62;22", 'c', std::nullopt},
        {"<0;10;20", 'M', std::nullopt},
        {"12;40", 'R', std::nullopt},
        {">1", 'u', std::nullopt},
        // Malformed: no key, an unknown event type, stray bytes, a number past any code point.
        {"", 'u', std::nullopt},
        {";1:3", 'u', std::nullopt},
        {"32;1:4", 'u', std::nullopt},
        {"32;1:1:1", 'u', std::nullopt},
        {"32;x", 'u', std::nullopt},
        {"99999999999", 'u', std::nullopt},
        {"32;1;32;1", 'u', std::nullopt},
        {"5;1", 'A', std::nullopt},
    };
    for (const ReportCase& row : cases) {
        SCOPED_TRACE("CSI " + std::string(row.Parameters) + row.Final);
        EXPECT_EQ(ParseKeyReport({row.Parameters, row.Final}), row.Expected);
    }
}

TEST(KeyProtocol, SpaceIsTheStraightKeyAndTheBracketsOrCtrlsThePaddles) {
    struct Case {
        std::string_view Parameters;
        bool Swapped;
        std::optional<InputChange> Expected;
    };
    const Case cases[] = {
        {"32", false, InputChange{KeyInput::Straight, true, At}},
        {"32;1:3", false, InputChange{KeyInput::Straight, false, At}},
        {"32;1:3", true, InputChange{KeyInput::Straight, false, At}},
        {"91", false, InputChange{KeyInput::Dit, true, At}},
        {"57442;5", false, InputChange{KeyInput::Dit, true, At}},
        {"57442;1:3", false, InputChange{KeyInput::Dit, false, At}},
        {"93;1:3", false, InputChange{KeyInput::Dah, false, At}},
        {"57448;5", false, InputChange{KeyInput::Dah, true, At}},
        {"91", true, InputChange{KeyInput::Dah, true, At}},
        {"57448;5:3", true, InputChange{KeyInput::Dit, false, At}},
        // A held key repeats; only its press and its release count.
        {"32;1:2", false, std::nullopt},
        {"57442;5:2", false, std::nullopt},
        {"97", false, std::nullopt},
        {"57443;3", false, std::nullopt},  // Left Alt
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.Parameters) + (row.Swapped ? " swapped" : ""));
        const auto report = ParseKeyReport({row.Parameters, 'u'});
        ASSERT_TRUE(report);
        EXPECT_EQ(InputFor(*report, KeyRoles{row.Swapped}, At), row.Expected);
    }
    const auto f9 = ParseKeyReport({"20", '~'});
    ASSERT_TRUE(f9);
    EXPECT_EQ(InputFor(*f9, KeyRoles{}, At), std::nullopt);
}

TEST(KeyProtocol, KeysKeepTheTextsTheScreensKnow) {
    using console::KeyTextFor;
    using console::NamedKey;
    struct Case {
        std::string_view Parameters;
        char Final;
        std::string Expected;
    };
    const Case cases[] = {
        {"20", '~', KeyTextFor(NamedKey::F9)},
        {"21;1:2", '~', KeyTextFor(NamedKey::F10)},
        {"21;1:3", '~', ""},
        {"13", 'u', KeyTextFor(NamedKey::Enter)},
        {"57414", 'u', KeyTextFor(NamedKey::Enter)},
        {"27", 'u', "\x1b"},
        {"127", 'u', KeyTextFor(NamedKey::Backspace)},
        {"97", 'u', "a"},
        {"97;2", 'u', "A"},
        {"97;65", 'u', "A"},
        {"97;66", 'u', "a"},  // Shift with Caps Lock
        {"49;2", 'u', "1"},   // what Shift makes of a figure depends on the layout
        {"97;5", 'u', ""},
        {"57442;5", 'u', ""},
        {"", 'P', KeyTextFor(NamedKey::F1)},
        {"13", '~', KeyTextFor(NamedKey::F3)},
        {"1;1:2", 'A', KeyTextFor(NamedKey::Up)},
        {"99", '~', ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("CSI " + std::string(row.Parameters) + row.Final);
        const auto report = ParseKeyReport({row.Parameters, row.Final});
        ASSERT_TRUE(report);
        EXPECT_EQ(KeyText(*report), row.Expected);
    }
}

TEST(KeyProtocol, TheQueryTellsATerminalThatAnswersOnlyTheDeviceAttributes) {
    using Verdict = ProtocolProbe::Verdict;
    struct Case {
        std::string Name;
        std::vector<CsiSequence> Answers;
        Verdict Expected;
        unsigned Flags;
        int Taken;  // how many of the answers were the query's, not keys
    };
    const Case cases[] = {
        {"speaks", {{"?0", 'u'}, {"?62;22", 'c'}}, Verdict::Speaks, 0, 2},
        {"speaks, flags already pushed", {{"?10", 'u'}, {"?1;2", 'c'}}, Verdict::Speaks, 10, 2},
        {"answers only device attributes", {{"?62;22", 'c'}}, Verdict::DoesNotSpeak, 0, 1},
        {"a key typed while asking",
         {{"32", 'u'}, {"?1", 'u'}, {"?65;1", 'c'}},
         Verdict::Speaks,
         1,
         2},
        {"flags after the attributes are too late",
         {{"?6", 'c'}, {"?0", 'u'}},
         Verdict::DoesNotSpeak,
         0,
         2},
        {"secondary attributes are not the answer", {{">1;10;0", 'c'}}, Verdict::Waiting, 0, 0},
        {"no answer yet", {}, Verdict::Waiting, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        ProtocolProbe probe;
        int taken = 0;
        for (const CsiSequence& answer : row.Answers) taken += probe.Take(answer) ? 1 : 0;
        EXPECT_EQ(probe.Result(), row.Expected);
        EXPECT_EQ(probe.FlagsInForce(), row.Flags);
        EXPECT_EQ(taken, row.Taken);
    }
}

TEST(KeyProtocol, PushesReleasesAndEscapeCodesAndPopsThemAgain) {
    EXPECT_EQ(ProtocolQuery, "\x1b[?u\x1b[c");
    EXPECT_EQ(PushFlags(SendingFlags), "\x1b[>10u");
    EXPECT_EQ(PopFlags, "\x1b[<u");
}

}  // namespace
}  // namespace keying
