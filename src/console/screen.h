#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr int ScrollingRows = 24;  // rows 1 to 24 scroll; row 25 never does

struct Cell {
    unsigned char Character = ' ';  // a code page 437 byte
    std::uint8_t Foreground = 7;    // 0 to 15
    std::uint8_t Background = 0;    // 0 to 7
    friend bool operator==(const Cell&, const Cell&) = default;
};

// The text screen as plain data: the cells, the cursor and the colour pair, with the writing
// rules of the console. No I/O; the terminal presents it.
class Screen {
public:
    Screen();

    // False when the pair is out of range (foreground 0-15, background 0-7).
    bool SetColours(int foreground, int background);
    // False, and nothing moves, when the position is off the screen.
    bool MoveCursor(int row, int column);
    void SetCursorVisible(bool visible) { m_cursorVisible = visible; }

    void Write(unsigned char character);
    void Write(std::string_view text);
    // The character's glyph at the cursor, a control code included: text from a file shows
    // as it is and never acts on the screen.
    void WriteGlyph(unsigned char character) { PutVisible(character); }
    void LineEnd();
    void Clear();  // rows 1 to 24 blank in the current pair, cursor home

    // Where the next character goes. After a write into column 80 the wrap is pending:
    // the column reads 1 and the row is the one the next character will go to.
    int CursorRow() const;
    int CursorColumn() const;
    bool WrapPending() const { return m_wrapPending; }
    // The cell the next character takes, counted from 0 at row 1 column 1; a pending wrap
    // counts as the cell after column 80.
    int CursorIndex() const { return Index(m_row, m_column) + (m_wrapPending ? 1 : 0); }
    bool CursorVisible() const { return m_cursorVisible; }
    int Foreground() const { return m_foreground; }
    int Background() const { return m_background; }

    const Cell& At(int row, int column) const { return m_cells[Index(row, column)]; }

    // Counters that let observers see what happened between two looks.
    std::uint64_t Scrolls() const { return m_scrolls; }
    int TakeBells();

private:
    static int Index(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }
    void PutVisible(unsigned char character);
    void ResolvePendingWrap();
    void Tab();
    void ScrollUp();
    void BlankRow(int row);

    std::array<Cell, ScreenRows * ScreenColumns> m_cells{};
    int m_row = 1;
    int m_column = 1;
    bool m_wrapPending = false;
    bool m_cursorVisible = true;
    int m_foreground = 7;
    int m_background = 0;
    std::uint64_t m_scrolls = 0;
    int m_bells = 0;
};

}  // namespace console
