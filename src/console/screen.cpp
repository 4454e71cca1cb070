#include "console/screen.h"

#include <algorithm>
#include <utility>

namespace console {

namespace {
constexpr unsigned char Bell = 7;
constexpr unsigned char Tabulator = 9;
constexpr unsigned char LineFeed = 10;
constexpr unsigned char HomeCursor = 11;
constexpr unsigned char FormFeed = 12;
constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char CursorRight = 28;
constexpr unsigned char CursorLeft = 29;
constexpr unsigned char CursorUp = 30;
constexpr unsigned char CursorDown = 31;
constexpr int TabWidth = 8;
}  // namespace

Screen::Screen() = default;

bool Screen::SetColours(int foreground, int background) {
    if (foreground < 0 || foreground > 15 || background < 0 || background > 7) return false;
    m_foreground = foreground;
    m_background = background;
    return true;
}

bool Screen::MoveCursor(int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return false;
    m_row = row;
    m_column = column;
    m_wrapPending = false;
    return true;
}

void Screen::Write(std::string_view text) {
    for (char character : text) Write(static_cast<unsigned char>(character));
}

void Screen::Write(unsigned char character) {
    switch (character) {
    case Bell: ++m_bells; return;
    case Tabulator: Tab(); return;
    case LineFeed:
    case CarriageReturn: LineEnd(); return;
    case HomeCursor:
        m_row = 1;
        m_column = 1;
        m_wrapPending = false;
        return;
    case FormFeed: Clear(); return;
    case CursorRight:
        ResolvePendingWrap();
        if (m_column < ScreenColumns) {
            ++m_column;
        } else if (m_row < ScrollingRows) {
            ++m_row;
            m_column = 1;
        }
        return;
    case CursorLeft:
        ResolvePendingWrap();
        if (m_column > 1) {
            --m_column;
        } else if (m_row > 1) {
            --m_row;
            m_column = ScreenColumns;
        }
        return;
    case CursorUp:
        ResolvePendingWrap();
        if (m_row > 1) --m_row;
        return;
    case CursorDown:
        ResolvePendingWrap();
        if (m_row < ScrollingRows) ++m_row;
        return;
    default: PutVisible(character); return;
    }
}

void Screen::PutVisible(unsigned char character) {
    ResolvePendingWrap();
    m_cells[Index(m_row, m_column)] = Cell{character, static_cast<std::uint8_t>(m_foreground),
                                           static_cast<std::uint8_t>(m_background)};
    if (m_column == ScreenColumns) {
        // The wrap waits for the next character, so the last cell of row 25 never scrolls.
        m_wrapPending = true;
    } else {
        ++m_column;
    }
}

void Screen::ResolvePendingWrap() {
    if (m_wrapPending) LineEnd();
}

void Screen::LineEnd() {
    m_wrapPending = false;
    m_column = 1;
    if (m_row >= ScrollingRows) {
        ScrollUp();
        m_row = ScrollingRows;
    } else {
        ++m_row;
    }
}

void Screen::Tab() {
    do {
        PutVisible(' ');
    } while (!m_wrapPending && (m_column - 1) % TabWidth != 0);
}

void Screen::Clear() {
    for (int row = 1; row <= ScrollingRows; ++row) BlankRow(row);
    m_row = 1;
    m_column = 1;
    m_wrapPending = false;
}

void Screen::ScrollUp() {
    std::copy(m_cells.begin() + ScreenColumns, m_cells.begin() + ScrollingRows * ScreenColumns,
              m_cells.begin());
    BlankRow(ScrollingRows);
    ++m_scrolls;
}

void Screen::BlankRow(int row) {
    const Cell blank{' ', static_cast<std::uint8_t>(m_foreground),
                     static_cast<std::uint8_t>(m_background)};
    std::fill_n(m_cells.begin() + Index(row, 1), ScreenColumns, blank);
}

int Screen::CursorRow() const {
    if (!m_wrapPending) return m_row;
    return m_row >= ScrollingRows ? ScrollingRows : m_row + 1;
}

int Screen::CursorColumn() const { return m_wrapPending ? 1 : m_column; }

int Screen::TakeBells() { return std::exchange(m_bells, 0); }

}  // namespace console
