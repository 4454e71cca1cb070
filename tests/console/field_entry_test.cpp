#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "console/field_entry.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

TEST(FieldEntryTest, FirstFieldOfTheLine) {
    struct Case {
        std::string Line;
        std::optional<std::string> Field;  // nothing: "Redo from start"
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"HELLO", "HELLO"},
        {" \t \tHELLO", "HELLO"},
        {"HELLO   ", "HELLO"},
        {"A  B  ", "A  B"},
        {"a\"b", "a\"b"},
        {"\"a, b\"", "a, b"},
        {"  \"  padded  \"   ", "  padded  "},
        {"\"\"", ""},
        {"\"open, to the end  ", "open, to the end  "},
        {"HELLO, WORLD", std::nullopt},
        {"HELLO ,", std::nullopt},
        {", ", std::nullopt},
        {"\"quoted\"x", std::nullopt},
        {"\"quoted\" , more", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("[" + test.Line + "]");
        EXPECT_EQ(console::ParseField(test.Line), test.Field);
    }
}

struct FieldRun : ProgramRun {
    std::string Read(int row, int column, std::string_view typed) {
        console::MoveCursor(row, column);
        // A NUL and the byte after it are one extended key.
        for (std::size_t index = 0; index < typed.size(); ++index) {
            if (typed[index] == '\0' && index + 1 < typed.size()) {
                keys.Press(std::string(typed.substr(index++, 2)));
            } else {
                keys.Type(typed.substr(index, 1));
            }
        }
        return console::ReadField();
    }
    std::string Row(int row, int from = 1, int to = 80) {
        return RowText(console.TheScreen(), row, from, to);
    }
    std::string Cursor() {
        return std::to_string(console::CursorRow()) + "," + std::to_string(console::CursorColumn());
    }
};

TEST(FieldEntryTest, EchoAndEditing) {
    struct Case {
        const char* Name;
        std::string Typed;
        std::string Field;
        std::string Shown;  // row 5 from column 10
        std::string Cursor;
    };
    const Case cases[] = {
        {"echo, no line end", "AB\r", "AB", "AB  ", "5,12"},
        {"backspace", "ABC\bD\r", "ABD", "ABD ", "5,13"},
        {"backspace on nothing", "\b\bX\r", "X", "X   ", "5,11"},
        {"escape clears", "ABC\x1bXY\r", "XY", "XY  ", "5,12"},
        {"extended keys do not edit", std::string("A\0K\0GB\r", 7), "AB", "AB  ", "5,12"},
        {"a tab is typed and erased whole", "A\tB\b\bC\r", "AC", "AC      ", "5,12"},
        {"leading blanks are echoed, not kept", "  X  \r", "X", "  X   ", "5,15"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        FieldRun run;
        EXPECT_EQ(run.Read(5, 10, test.Typed), test.Field);
        EXPECT_EQ(run.Row(5, 10, 9 + static_cast<int>(test.Shown.size())), test.Shown);
        EXPECT_EQ(run.Cursor(), test.Cursor);
        EXPECT_EQ(run.Row(6), std::string(80, ' '));
    }
}

TEST(FieldEntryTest, BackspaceCrossesAWrapAndAScroll) {
    {
        FieldRun run;
        EXPECT_EQ(run.Read(1, 79, "ABC\b\bX\r"), "AX");
        EXPECT_EQ(run.Row(1, 79, 80), "AX");
        EXPECT_EQ(run.Row(2, 1, 1), " ");
    }
    {
        FieldRun run;
        // D scrolls rows 1 to 24; erasing it and C must find C on row 23.
        EXPECT_EQ(run.Read(24, 78, "ABCD\b\bZ\r"), "ABZ");
        EXPECT_EQ(run.Row(23, 78, 80), "ABZ");
        EXPECT_EQ(run.Row(24, 1, 2), "  ");
        EXPECT_EQ(run.Cursor(), "24,1");
    }
}

TEST(FieldEntryTest, AFurtherKeyAfter255CharactersBeeps) {
    FieldRun run;
    const std::string typed = std::string(255, 'x') + "yz\r";
    EXPECT_EQ(run.Read(1, 1, typed), std::string(255, 'x'));
    EXPECT_EQ(run.console.Bells(), 2);
    EXPECT_EQ(run.Row(4, 15, 17), "x  ");  // 255 = 3 rows and 15 cells
    EXPECT_EQ(run.Cursor(), "4,16");
}

// A paste arrives as one burst of keys, all read at the first look. The keyboard used to keep
// 64 of them and drop the rest, the Enter with them, so that the field went on waiting.
TEST(FieldEntryTest, APasteUpToTheFieldsLengthArrivesWholeWithItsEnter) {
    for (const std::size_t length : {79u, 200u, 255u}) {
        SCOPED_TRACE(length);
        FieldRun run;
        std::string pasted;
        for (std::size_t index = 0; index < length; ++index) {
            pasted += static_cast<char>('a' + index % 26);
        }
        for (const char character : pasted + "\r") {
            run.keys.PressAt(ClockTick(0), std::string(1, character));
        }
        EXPECT_EQ(console::ReadField(), pasted);
        EXPECT_EQ(run.console.Bells(), 0);
    }
}

TEST(FieldEntryTest, MoreThanBlanksAfterTheFieldRedoesTheEntry) {
    FieldRun run;
    EXPECT_EQ(run.Read(3, 5, "A,B\r\"Q\"x\r C \r"), "C");
    EXPECT_EQ(run.Row(3, 5, 8), "A,B ");
    EXPECT_EQ(run.Row(4, 1, 16), "Redo from start ");
    EXPECT_EQ(run.Row(5, 1, 6), "\"Q\"x  ");
    EXPECT_EQ(run.Row(6, 1, 16), "Redo from start ");
    EXPECT_EQ(run.Row(7, 1, 4), " C  ");
    EXPECT_EQ(run.Cursor(), "7,4");
}

// In the trainer's framed screens the entry, "Redo from start" and the fatal message are written
// at the cursor by the console's rules, so a long entry goes on at column 1 of the next row and
// the refusal starts there, over the frame's left border, as the trainer's layout has them: the
// borders are not kept. The sentence entry starts at row 5, column 2: 79 characters reach
// column 80, over the right border, and the 80th is at row 6, column 1.
TEST(FieldEntryTest, InAFrameALongEntryAndItsRefusalGoOverTheBorders) {
    ProgramRun run;
    const std::string entry = std::string(79, 'a') + "b,c";
    run.keys.Type("2" + entry + "\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(RowText(run.Screen(), 5, 1, 80), "║" + std::string(79, 'a'));
    EXPECT_EQ(RowText(run.Screen(), 6, 1, 4), "b,c ");
    EXPECT_EQ(RowText(run.Screen(), 7, 1, 16), "Redo from start ");
    EXPECT_EQ(RowText(run.Screen(), 8, 1, 2), "║ ");
    EXPECT_EQ(run.Screen().CursorRow(), 8);
    EXPECT_EQ(run.Screen().CursorColumn(), 1);
}

TEST(FieldEntryTest, F9AndF10TypedDuringTheEntryAreCapturedNotEdited) {
    FieldRun run;
    console::MoveCursor(2, 1);
    run.keys.Type("A");
    run.keys.Press(key::F9);
    run.keys.Type("B");
    run.keys.Press(key::F10);
    run.keys.Type("\r");
    EXPECT_EQ(console::ReadField(), "AB");
    EXPECT_EQ(console::TakeFunctionKey(), console::FunctionKey::F9);
    EXPECT_EQ(console::TakeFunctionKey(), console::FunctionKey::F10);
}

}  // namespace
