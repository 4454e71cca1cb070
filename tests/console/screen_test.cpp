#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/console.h"
#include "console/program_error.h"
#include "console/screen.h"
#include "support/scripted_console.h"

namespace {

using console::Screen;
using testing_support::RowColours;
using testing_support::RowText;

// Every cell of the 25 rows holds a character that names its row: 'a' on row 1 to 'y' on 25.
void FillRows(Screen& screen) {
    for (int row = 1; row <= console::ScreenRows; ++row) {
        screen.MoveCursor(row, 1);
        screen.Write(std::string(80, static_cast<char>('a' + row - 1)));
    }
}

std::string Repeat(char character, int count) {
    return std::string(static_cast<std::size_t>(count), character);
}

std::string Cursor(const Screen& screen) {
    return std::to_string(screen.CursorRow()) + "," + std::to_string(screen.CursorColumn());
}

TEST(ScreenTest, WrapWaitsInColumn80UntilTheNextCharacter) {
    Screen screen;
    ASSERT_TRUE(screen.MoveCursor(5, 79));
    screen.Write("AB");
    EXPECT_EQ(RowText(screen, 5, 79, 80), "AB");
    EXPECT_EQ(Cursor(screen), "6,1");  // where the next character will go
    EXPECT_TRUE(screen.WrapPending());
    EXPECT_EQ(RowText(screen, 6, 1, 1), " ");
    screen.Write("C");
    EXPECT_EQ(RowText(screen, 6, 1, 1), "C");
    EXPECT_EQ(Cursor(screen), "6,2");

    // A line end while the wrap waits moves one row, not two.
    screen.MoveCursor(8, 1);
    screen.Write(Repeat('x', 80));
    screen.LineEnd();
    screen.Write("D");
    EXPECT_EQ(RowText(screen, 9, 1, 1), "D");

    // A cursor move cancels the waiting wrap.
    screen.MoveCursor(10, 80);
    screen.Write("E");
    screen.MoveCursor(12, 3);
    screen.Write("F");
    EXPECT_EQ(RowText(screen, 11, 1, 1), " ");
    EXPECT_EQ(RowText(screen, 12, 3, 3), "F");
    EXPECT_EQ(screen.Scrolls(), 0u);
}

TEST(ScreenTest, LineEndScrollsRows1To24Only) {
    for (const int fromRow : {24, 25}) {
        SCOPED_TRACE(fromRow);
        Screen screen;
        FillRows(screen);
        ASSERT_TRUE(screen.SetColours(14, 4));
        screen.MoveCursor(fromRow, 10);
        screen.LineEnd();
        for (int row = 1; row <= 23; ++row) {
            EXPECT_EQ(RowText(screen, row), Repeat(static_cast<char>('a' + row), 80)) << row;
        }
        EXPECT_EQ(RowText(screen, 24), Repeat(' ', 80));
        std::string yellowOnRed;
        for (int column = 1; column <= 80; ++column) yellowOnRed += "e4";
        EXPECT_EQ(RowColours(screen, 24), yellowOnRed);
        EXPECT_EQ(RowText(screen, 25), Repeat('y', 80));
        EXPECT_EQ(Cursor(screen), "24,1");
    }

    Screen screen;
    screen.MoveCursor(10, 10);
    screen.LineEnd();
    EXPECT_EQ(Cursor(screen), "11,1");
    EXPECT_EQ(screen.Scrolls(), 0u);
}

TEST(ScreenTest, LastCellOfRow25IsWrittenWithoutScrolling) {
    Screen screen;
    FillRows(screen);
    screen.MoveCursor(25, 79);
    screen.Write("YZ");
    EXPECT_EQ(RowText(screen, 25, 78, 80), "yYZ");
    EXPECT_EQ(screen.Scrolls(), 0u);
    EXPECT_EQ(RowText(screen, 1), Repeat('a', 80));
    EXPECT_EQ(Cursor(screen), "24,1");

    // The next character scrolls rows 1 to 24 and lands at row 24, column 1.
    screen.Write("!");
    EXPECT_EQ(screen.Scrolls(), 1u);
    EXPECT_EQ(RowText(screen, 1), Repeat('b', 80));
    EXPECT_EQ(RowText(screen, 23), Repeat('x', 80));
    EXPECT_EQ(RowText(screen, 24), "!" + Repeat(' ', 79));
    EXPECT_EQ(RowText(screen, 25, 78, 80), "yYZ");
}

TEST(ScreenTest, ClearBlanksRows1To24InTheCurrentPair) {
    Screen screen;
    FillRows(screen);
    screen.SetColours(11, 1);
    screen.MoveCursor(25, 80);
    screen.Write("Q");  // a waiting wrap is dropped by the clear
    screen.Clear();
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(RowText(screen, row), Repeat(' ', 80)) << row;
        EXPECT_EQ(RowColours(screen, row, 80, 80), "b1") << row;
    }
    EXPECT_EQ(RowText(screen, 25, 79, 80), "yQ");
    EXPECT_EQ(Cursor(screen), "1,1");
    EXPECT_FALSE(screen.WrapPending());

    FillRows(screen);
    screen.MoveCursor(9, 9);
    screen.Write(static_cast<unsigned char>(12));
    EXPECT_EQ(RowText(screen, 9), Repeat(' ', 80));
    EXPECT_EQ(RowText(screen, 25), Repeat('y', 80));
    EXPECT_EQ(Cursor(screen), "1,1");
}

TEST(ScreenTest, ControlCodes) {
    struct Case {
        const char* Name;
        int Row, Column;
        std::string Bytes;
        std::string Cursor;  // after the bytes
        int From, To;        // columns of the start row to look at, filled with '.' before
        std::string Cells;
    };
    const Case cases[] = {
        {"bell writes nothing", 3, 5, "\a", "3,5", 4, 6, "..."},
        {"tab from column 1", 3, 1, "\t", "3,9", 1, 9, "        ."},
        {"tab from column 8 is one blank", 3, 8, "\t", "3,9", 7, 9, ". ."},
        {"tab from a tab stop goes to the next", 3, 9, "\t", "3,17", 8, 17, ".        ."},
        {"tab near the end fills the row", 3, 75, "\t", "4,1", 74, 80, ".      "},
        {"line feed", 3, 5, "\n", "4,1", 4, 6, "..."},
        {"carriage return", 3, 5, "\r", "4,1", 4, 6, "..."},
        {"code 11 homes without clearing", 7, 7, "\v", "1,1", 6, 8, "..."},
        {"right", 3, 5, "\x1c", "3,6", 4, 6, "..."},
        {"left", 3, 5, "\x1d", "3,4", 4, 6, "..."},
        {"up", 3, 5, "\x1e", "2,5", 4, 6, "..."},
        {"down", 3, 5, "\x1f", "4,5", 4, 6, "..."},
        {"up stops at row 1", 1, 5, "\x1e", "1,5", 4, 6, "..."},
        {"down does not scroll", 24, 5, "\x1f", "24,5", 4, 6, "..."},
        {"code 1 shows", 3, 5, "\x01", "3,6", 4, 6, ".\u263A."},
        {"code 27 shows", 3, 5, "\x1b", "3,6", 4, 6, ".\u2190."},
        {"code 0 shows as a blank", 3, 5, std::string(1, '\0'), "3,6", 4, 6, ". ."},
        {"code 127 shows", 3, 5, "\x7f", "3,6", 4, 6, ".\u2302."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Screen screen;
        for (int row = 1; row <= 24; ++row) {
            screen.MoveCursor(row, 1);
            screen.Write(Repeat('.', 80));
        }
        screen.MoveCursor(test.Row, test.Column);
        screen.Write(test.Bytes);
        EXPECT_EQ(Cursor(screen), test.Cursor);
        EXPECT_EQ(RowText(screen, test.Row, test.From, test.To), test.Cells);
        EXPECT_EQ(RowText(screen, 1, 1, 1), ".");
        EXPECT_EQ(screen.Scrolls(), 0u);
        EXPECT_EQ(screen.TakeBells(), test.Bytes == "\a" ? 1 : 0);
    }
}

TEST(ScreenTest, WritesTakeTheCurrentPair) {
    Screen screen;
    screen.MoveCursor(2, 1);
    screen.SetColours(14, 1);
    screen.Write("A\t");
    screen.SetColours(4, 7);
    screen.Write("B");
    EXPECT_EQ(RowColours(screen, 2, 1, 10), "e1e1e1e1e1e1e1e14770");
    EXPECT_FALSE(screen.SetColours(16, 0));
    EXPECT_FALSE(screen.SetColours(0, 8));
    EXPECT_FALSE(screen.SetColours(-1, 0));
    EXPECT_EQ(screen.Foreground(), 4);
    EXPECT_EQ(screen.Background(), 7);
}

using ConsoleRun = testing_support::ProgramRun;

int ErrorOf(void (*operation)()) {
    try {
        operation();
    } catch (const console::ProgramError& error) {
        return error.Number;
    }
    return 0;
}

TEST(ConsoleScreenTest, OffTheScreenIsAnIllegalFunctionCall) {
    ConsoleRun run;
    console::MoveCursor(3, 4);
    using Operation = void (*)();
    const Operation failing[] = {
        [] { console::MoveCursor(0, 1); },     [] { console::MoveCursor(26, 1); },
        [] { console::MoveCursor(1, 0); },     [] { console::MoveCursor(1, 81); },
        [] { console::MoveCursor(26, 1, 1); }, [] { console::MoveCursor(1, 1, 2); },
        [] { console::SetColours(16, 1); },    [] { console::SetColours(1, 8); },
    };
    for (const Operation operation : failing) {
        EXPECT_EQ(ErrorOf(operation), console::IllegalFunctionCall);
    }
    EXPECT_EQ(console::CursorRow(), 3);
    EXPECT_EQ(console::CursorColumn(), 4);

    EXPECT_EQ(ErrorOf([] { console::MoveCursor(25, 80); }), 0);
    EXPECT_EQ(ErrorOf([] { console::MoveCursor(1, 1); }), 0);
}

TEST(ConsoleScreenTest, MoveCursorShowsHidesOrLeavesTheCursor) {
    ConsoleRun run;
    Screen& screen = run.console.TheScreen();
    console::MoveCursor(2, 2, 0);
    EXPECT_FALSE(screen.CursorVisible());
    console::MoveCursor(3, 3);
    EXPECT_FALSE(screen.CursorVisible());
    console::MoveCursor(4, 4, 1);
    EXPECT_TRUE(screen.CursorVisible());
    console::MoveCursor(5, 5);
    EXPECT_TRUE(screen.CursorVisible());
}

TEST(ConsoleScreenTest, WriteNumberIsSignDigitsAndOneBlank) {
    struct Case {
        long long Value;
        std::string Text;
    };
    const Case cases[] = {
        {0, " 0 "},  {7, " 7 "},      {1234, " 1234 "},
        {-7, "-7 "}, {-100, "-100 "}, {LLONG_MIN, "-9223372036854775808 "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        ConsoleRun run;
        console::MoveCursor(4, 10);
        console::WriteNumber(test.Value);
        const int length = static_cast<int>(test.Text.size());
        EXPECT_EQ(RowText(run.console.TheScreen(), 4, 10, 9 + length + 1), test.Text + " ");
        EXPECT_EQ(console::CursorRow(), 4);  // no line end
        EXPECT_EQ(console::CursorColumn(), 10 + length);
    }
}

TEST(ConsoleScreenTest, WriteLineEndsTheLineAndTheBellReachesTheDevice) {
    ConsoleRun run;
    console::MoveCursor(6, 30);
    console::WriteLine("Hi\a");
    EXPECT_EQ(RowText(run.console.TheScreen(), 6, 30, 32), "Hi ");
    EXPECT_EQ(console::CursorRow(), 7);
    EXPECT_EQ(console::CursorColumn(), 1);
    EXPECT_EQ(run.console.Bells(), 1);
}

}  // namespace
