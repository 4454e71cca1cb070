#include "keying/fist_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "keying/synthetic_fist.h"
#include "morse/code_table.h"

namespace keying {
namespace {

using std::chrono::milliseconds;
using synthetic::Fist;
using synthetic::FistShape;

const TimePoint Start = TimePoint{} + std::chrono::seconds(10);

// Decodes the fist as the sending screen will: each key event as it comes, and in between at
// each time the decoder says a silence becomes clear.
std::string DecodeLive(FistDecoder& decoder, const std::vector<KeyEvent>& events) {
    std::string text;
    const auto decideBefore = [&](TimePoint limit) {
        for (auto next = decoder.NextDecision(); next && *next <= limit;
             next = decoder.NextDecision()) {
            text += decoder.Advance(*next);
        }
    };
    for (const KeyEvent& event : events) {
        decideBefore(event.At);
        decoder.Take(event);
        text += decoder.Advance(event.At);
    }
    decideBefore(TimePoint::max());
    text += decoder.Finish();
    // The word space that follows the last character once its silence is long enough.
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

Fist KeyedAtTwentyWpm(std::string_view text) {
    return synthetic::KeyTheText(text, FistShape{20, 20, 3, 0}, 1, Start);
}

// Where each character of the text begins and ends among the fist's key events.
struct Span {
    TimePoint FirstDown;
    TimePoint LastUp;
};
std::vector<Span> CharacterSpans(std::string_view text, const std::vector<KeyEvent>& events) {
    std::vector<Span> spans;
    std::size_t event = 0;
    for (const char character : text) {
        if (character == ' ') continue;
        const std::size_t marks = morse::LookUp(std::string_view(&character, 1))->size();
        spans.push_back({events[event].At, events[event + 2 * marks - 1].At});
        event += 2 * marks;
    }
    return spans;
}

TEST(FistDecoder, ReadsTheTableOfSyntheticFists) {
    std::size_t sent = 0;
    std::size_t edits = 0;
    for (const synthetic::TableRow& row : synthetic::FistTable()) {
        const FistShape& shape = row.Shape;
        SCOPED_TRACE(testing::Message() << shape.StartWpm << " to " << shape.EndWpm << " WPM, dash "
                                        << shape.DashDots << ", seed " << row.Seed);
        const std::string text = synthetic::RandomWords(400, row.Seed);
        const Fist fist = synthetic::KeyTheText(text, shape, row.Seed, Start);
        FistDecoder decoder;
        const std::string read = DecodeLive(decoder, fist.Events);
        const std::size_t fistEdits = synthetic::EditDistance(text, read);
        EXPECT_LE(fistEdits * 100, text.size()) << "sent: " << text << "\nread: " << read;
        sent += text.size();
        edits += fistEdits;
    }
    EXPECT_LE(edits * 100, sent) << edits << " edits in " << sent << " characters";
}

TEST(FistDecoder, LearnsTheSpacesOfAFistWithProportionsOfItsOwn) {
    struct Case {
        std::string Name;
        FistShape Shape;
    };
    const Case cases[] = {
        {"long gaps between characters, as learned with wide spacing", {25, 25, 3, 0.2, 6, 14}},
        {"a heavy fist with long spaces", {18, 18, 3.5, 0.2, 4.5, 9}},
        {"short gaps between words", {20, 20, 3, 0.15, 3, 5}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        const std::string text = synthetic::RandomWords(400, 11);
        FistDecoder decoder;
        const std::string read =
            DecodeLive(decoder, synthetic::KeyTheText(text, row.Shape, 5, Start).Events);
        EXPECT_LE(synthetic::EditDistance(text, read) * 100, text.size())
            << "sent: " << text << "\nread: " << read;
    }
}

TEST(FistDecoder, TellsEachCharacterAndWordSpaceBeforeTheNextBegins) {
    const std::string text = "PARIS CQ DE 73 5NN TU";
    const Fist fist = KeyedAtTwentyWpm(text);
    FistDecoder decoder;
    ASSERT_EQ(DecodeLive(decoder, fist.Events), text);
    const std::vector<Span> spans = CharacterSpans(text, fist.Events);
    std::size_t character = 0;
    for (const DecodedCharacter& told : decoder.Characters()) {
        SCOPED_TRACE(testing::Message()
                     << "'" << told.Character << "' before character " << character);
        if (told.Character != ' ') {
            EXPECT_GT(told.At, spans[character].LastUp);
            ++character;
        }
        if (character < spans.size()) {
            EXPECT_LT(told.At, spans[character].FirstDown);
        }
    }
}

TEST(FistDecoder, HoldsTheOpeningBackUntilItKnowsWhatADotIs) {
    // E, T and A alone could be dots or dashes of any speed: E's mark against the gap after
    // it is the first sign of what a dot is, and it comes only with T's key down.
    const std::string text = "ETA";
    const Fist fist = KeyedAtTwentyWpm(text);
    FistDecoder decoder;
    decoder.Take(fist.Events[0]);
    decoder.Take(fist.Events[1]);
    EXPECT_EQ(decoder.NextDecision(), std::nullopt);
    EXPECT_EQ(decoder.Advance(fist.Events[2].At - milliseconds(1)), "");
    EXPECT_EQ(decoder.Dot(), std::nullopt);
    decoder.Take(fist.Events[2]);
    EXPECT_EQ(decoder.Advance(fist.Events[2].At), "E");
    EXPECT_EQ(decoder.Dot(), milliseconds(60));
    for (std::size_t event = 3; event < fist.Events.size(); ++event)
        decoder.Take(fist.Events[event]);
    EXPECT_EQ(decoder.Advance(fist.End + milliseconds(60)), "T");  // A's gap is not clear yet
    EXPECT_EQ(decoder.Finish(), "A");
}

TEST(FistDecoder, ReadsWhatIsLeftAtTheEndAndPatternsThatAreNoCharacter) {
    struct Case {
        std::string Name;
        std::vector<std::pair<bool, int>> Key;  // down or up, at milliseconds
        std::string Expected;
    };
    const auto dots = [](std::string_view pattern, int dot) {
        std::vector<std::pair<bool, int>> key;
        int time = 0;
        for (const char mark : pattern) {
            if (mark == ' ') {
                time += 2 * dot;  // with the gap after the mark before: a character gap
                continue;
            }
            key.push_back({true, time});
            time += mark == '-' ? 3 * dot : dot;
            key.push_back({false, time});
            time += dot;
        }
        return key;
    };
    const Case cases[] = {
        {"the error sign", dots(".- ........", 50), "A*"},
        {"a pattern of no character", dots(".- ..--", 50), "A*"},
        {"a key still down at the end makes no mark",
         [&] {
             auto key = dots(".- -.", 50);
             key.push_back({true, 700});  // one dot after N's last mark
             return key;
         }(),
         "AN"},
        {"nothing sent", {}, ""},
        {"a lone dot, with nothing to say what a dot is", dots(".", 50), "E"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        FistDecoder decoder;
        std::string text;
        for (const auto& [down, at] : row.Key) {
            decoder.Take({down, Start + milliseconds(at)});
            text += decoder.Advance(Start + milliseconds(at));
        }
        EXPECT_EQ(text + decoder.Finish(), row.Expected);
    }
}

TEST(FistDecoder, AKeyThatBouncesCostsACharacterAtMostAndNotTheSpeed) {
    // A mark or gap of no length has an infinite logarithm: it must neither poison the
    // estimate nor make an element time that overflows.
    const std::string text = "PARIS PARIS PARIS";
    Fist fist = KeyedAtTwentyWpm(text);
    const TimePoint blip = fist.Events[11].At + milliseconds(120);  // in the gap after A
    std::vector<KeyEvent> events(fist.Events.begin(), fist.Events.begin() + 12);
    events.push_back({true, blip});
    events.push_back({false, blip});
    events.insert(events.end(), fist.Events.begin() + 12, fist.Events.end());
    FistDecoder decoder;
    const std::string read = DecodeLive(decoder, events);
    EXPECT_LE(synthetic::EditDistance(text, read), 1u) << read;
    EXPECT_EQ(read.substr(read.size() - 11), "PARIS PARIS");
    const double dot = std::chrono::duration<double, std::milli>(*decoder.Dot()).count();
    EXPECT_NEAR(dot, 60, 3);
}

}  // namespace
}  // namespace keying
