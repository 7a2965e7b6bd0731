/*
 * Each test runs a table of named cases through one function that turns Windows console input into
 * plain values: button presses, screen cells, input modes, the paste key and decoded text. The
 * functions get everything they need as arguments, so no console is opened and the tests share no
 * state and can run in any order. A case fails under its own name through SCOPED_TRACE, and the
 * rest of the table still runs because the checks are EXPECT, not ASSERT.
 */
#include "console/windows/pointer_map.h"

#include <gtest/gtest.h>

#include <string>

using con::WinKey;
using con::WinMouse;
using con::WinView;
namespace mb = con::winmouse;
namespace md = con::winmode;

namespace {

// Mouse records as the console sends them around a click, a drag, a
// double click and the wheel.
TEST(WinPointer, LeftPressIsTheButtonGoingDown) {
  struct Case {
    const char* name;
    // The button word of the record before. A press is the left bit going from clear to set, so
    // 0x0002 followed by 0x0002 with kLeftButton counts, while kLeftButton followed by the same
    // pair does not.
    uint32_t before;
    WinMouse m;
    bool press;
  };
  // The button word alone cannot decide: the first wheel row has the left bit newly set and is
  // still no press. Nor can any non-zero flag rule a press out, since the double click row must
  // count.
  const Case cases[] = {
      {"press", 0, {3, 4, mb::kLeftButton, 0}, true},
      {"release", mb::kLeftButton, {3, 4, 0, 0}, false},
      {"move, button held", mb::kLeftButton, {5, 4, mb::kLeftButton, mb::kMoved}, false},
      {"move, no button", 0, {5, 4, 0, mb::kMoved}, false},
      {"second press of a double click", 0, {3, 4, mb::kLeftButton, mb::kDoubleClick}, true},
      {"right button", 0, {3, 4, 0x0002, 0}, false},
      {"left pressed while right held", 0x0002, {3, 4, 0x0002 | mb::kLeftButton, 0}, true},
      {"right pressed while left held", mb::kLeftButton, {3, 4, 0x0002 | mb::kLeftButton, 0}, false},
      {"wheel (the high word is the turn)", 0, {3, 4, 0x00780000 | mb::kLeftButton, mb::kWheeled}, false},
      {"sideways wheel", 0, {3, 4, 0xFF880000, mb::kHWheeled}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(con::win_left_press(c.before, c.m), c.press);
  }
}

// Buffer cells to screen cells through the rows shown: a window of 25
// rows at the buffer's top, one scrolled down the buffer, one of 24 rows
// showing screen rows 2-25, and one wider and taller than the picture.
TEST(WinPointer, BufferCellToScreenCell) {
  struct Case {
    const char* name;
    WinView v;
    int x, y;
    // Column and row counted from 1, or "none" when the function returns false.
    const char* want;
  };
  // Left column, top row, first screen row shown, number of rows. The column is x - left + 1 and
  // the row is y - top + first: scrolled gives 299 - 275 + 1 = 25, short_from2 gives 23 - 0 + 2 =
  // 25.
  const WinView top{0, 0, 1, 25}, scrolled{0, 275, 1, 25}, short_from2{0, 0, 2, 24}, shifted{4, 10, 1, 25};
  const Case cases[] = {
      {"top-left", top, 0, 0, "1,1"},
      {"bottom-right", top, 79, 24, "80,25"},
      {"chart glyph 0x41 (column 66, row 8)", top, 65, 7, "66,8"},
      {"past column 80", top, 80, 3, "none"},
      {"below row 25", top, 10, 25, "none"},
      {"left of the picture", shifted, 3, 12, "none"},
      {"scrolled: the window's first row", scrolled, 10, 275, "11,1"},
      {"scrolled: above the window", scrolled, 10, 274, "none"},
      {"scrolled: the last row", scrolled, 10, 299, "11,25"},
      {"24 rows from row 2: first shown", short_from2, 0, 0, "1,2"},
      {"24 rows from row 2: last shown", short_from2, 5, 23, "6,25"},
      {"24 rows from row 2: below them", short_from2, 5, 24, "none"},
      {"24 rows from row 1: row 25 not shown", WinView{0, 0, 1, 24}, 5, 24, "none"},
      {"window left 4, top 10", shifted, 4, 10, "1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int col = 0, row = 0;
    const bool got = con::win_screen_cell(c.v, c.x, c.y, col, row);
    // col and row are read only after a true return. The conditional yields a std::string, so text
    // is compared, not pointers.
    EXPECT_EQ(got ? std::to_string(col) + "," + std::to_string(row) : "none", c.want);
  }
}

// The input modes: the mode found, the editor's mode and the dialogue's.
TEST(WinPointer, InputModes) {
  struct Case {
    const char* name;
    uint32_t saved;
    bool pointer;
    uint32_t want;
  };
  // Processed, line and echo input appear in no expected mode. Quick edit would take the mouse for
  // selecting text, so it survives only in the dialogue; the console heeds its being cleared only
  // when kExtended is set.
  const uint32_t classic = md::kProcessed | md::kLine | md::kEcho | md::kInsert | md::kQuickEdit | md::kExtended;
  const Case cases[] = {
      {"classic, editing: mouse on, quick edit off", classic, true,
       md::kWindow | md::kMouse | md::kExtended | md::kInsert},
      {"classic, dialogue: quick edit as found", classic, false,
       md::kWindow | md::kInsert | md::kQuickEdit | md::kExtended},
      {"quick edit off at start, editing", md::kProcessed | md::kExtended, true,
       md::kWindow | md::kMouse | md::kExtended},
      {"quick edit off at start, dialogue", md::kProcessed | md::kExtended, false, md::kWindow | md::kExtended},
      {"no extended flags reported, dialogue", md::kProcessed | md::kLine, false, md::kWindow},
      {"virtual-terminal input found: not kept", classic | md::kVirtualTerminal, true,
       md::kWindow | md::kMouse | md::kExtended | md::kInsert},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(con::win_input_mode(c.saved, c.pointer), c.want);
  }
}

// AltGr arrives as right Alt plus left Ctrl, so Ctrl with V is not enough: an Alt bit has to rule
// the paste out.
TEST(WinPointer, PasteKey) {
  namespace ctl = con::winctl;
  struct Case {
    const char* name;
    WinKey k;
    bool paste;
  };
  const Case cases[] = {
      {"Ctrl+V", {true, 'V', 0x2F, 0x16, ctl::kLeftCtrl}, true},
      {"right Ctrl+V", {true, 'V', 0x2F, 0x16, ctl::kRightCtrl}, true},
      {"Ctrl+Shift+V", {true, 'V', 0x2F, 0x16, ctl::kLeftCtrl | ctl::kShift}, true},
      {"Ctrl+V let go", {false, 'V', 0x2F, 0x16, ctl::kLeftCtrl}, false},
      {"v", {true, 'V', 0x2F, u'v', 0}, false},
      {"AltGr+V", {true, 'V', 0x2F, 0, ctl::kRightAlt | ctl::kLeftCtrl}, false},
      {"Alt+V", {true, 'V', 0x2F, 0, ctl::kLeftAlt}, false},
      {"Ctrl+C", {true, 'C', 0x2E, 0x03, ctl::kLeftCtrl}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(con::win_key_is_paste(c.k), c.paste);
  }
}

TEST(WinPointer, Utf16Decode) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u32string want;
    int cap;
  };
  // A lone surrogate becomes one U+FFFD and the unit after it is still decoded: 0xD83D, 'b' gives
  // two characters.
  const Case cases[] = {
      {"plain", u"ab\r\n\t~", U"ab\r\n\t~", 16},
      {"box drawing and smiley", u"\u2554\u263A", U"\u2554\u263A", 16},
      {"surrogate pair", u"a\U0001F600b", U"a\U0001F600b", 16},
      {"lone high surrogate", std::u16string{u'a', 0xD83D, u'b'}, U"a\uFFFDb", 16},
      {"lone low surrogate", std::u16string{0xDE00, u'b'}, U"\uFFFDb", 16},
      {"high surrogate at the end", std::u16string{u'a', 0xD83D}, U"a\uFFFD", 16},
      {"cut at the capacity", u"abcdef", U"abc", 3},
      {"empty", u"", U"", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No cap in the table may exceed these 16 elements.
    char32_t out[16] = {};
    const int n = con::win_utf16_decode(c.in.data(), static_cast<int>(c.in.size()), out, c.cap);
    EXPECT_EQ(std::u32string(out, static_cast<std::size_t>(n)), c.want);
    // Up to the terminating 0 unit, the same.
    const int z = con::win_utf16_decode(c.in.c_str(), -1, out, c.cap);
    // The terminator is not counted, so the empty case gives z = 0.
    EXPECT_EQ(std::u32string(out, static_cast<std::size_t>(z)), c.want);
  }
}

}  // namespace
