#include <string>
#include <vector>

#include "editor_fixture.h"
#include "tests/common/temp_dir.h"

namespace {

// The editing position as the loop leaves it before handling an input.
void at(int x, int y) {
  mm::g.edit_x = static_cast<int16_t>(x);
  mm::g.edit_y = static_cast<int16_t>(y);
  con::move_cursor(x, y);
}

using Kind = mm::ClickTarget::Kind;

TEST(ClickTarget, EveryKindOfPlace) {
  struct Case {
    int col, row;
    Kind kind;
    int code, scan, x, y;
  } cases[] = {
      {65, 4, Kind::kChart, 0, 0, 0, 0},        // chart's first glyph
      {80, 4, Kind::kChart, 15, 0, 0, 0},
      {65, 11, Kind::kChart, 112, 0, 0, 0},
      {72, 12, Kind::kChart, 135, 0, 0, 0},
      {80, 19, Kind::kChart, 255, 0, 0, 0},     // and its last
      {64, 4, Kind::kNothing, 0, 0, 0, 0},      // the row's label
      {62, 19, Kind::kNothing, 0, 0, 0, 0},
      {65, 3, Kind::kNothing, 0, 0, 0, 0},      // above the chart
      {80, 20, Kind::kNothing, 0, 0, 0, 0},     // below it
      {20, 3, Kind::kWindow, 0, 0, 1, 1},
      {59, 22, Kind::kWindow, 0, 0, 40, 20},
      {37, 10, Kind::kWindow, 0, 0, 18, 8},
      {60, 5, Kind::kNothing, 0, 0, 0, 0},      // the overflow column
      {19, 3, Kind::kNothing, 0, 0, 0, 0},      // between numbers and window
      {18, 3, Kind::kNothing, 0, 0, 0, 0},      // a line number
      {30, 2, Kind::kNothing, 0, 0, 0, 0},      // the ruler
      {30, 23, Kind::kNothing, 0, 0, 0, 0},     // under the window
      {1, 1, Kind::kNothing, 0, 0, 0, 0},       // the title
      {1, 3, Kind::kHelp, 27, 0, 0, 0},         // "ESC = Any char"
      {14, 3, Kind::kHelp, 27, 0, 0, 0},
      {15, 3, Kind::kNothing, 0, 0, 0, 0},
      {5, 4, Kind::kHelp, 0, 59, 0, 0},         // "F1  = Center"
      {12, 4, Kind::kHelp, 0, 59, 0, 0},
      {13, 4, Kind::kNothing, 0, 0, 0, 0},
      {10, 5, Kind::kHelp, 0, 63, 0, 0},        // "F5  = Load"
      {11, 5, Kind::kNothing, 0, 0, 0, 0},
      {1, 6, Kind::kHelp, 0, 65, 0, 0},         // "F7  = Del line"
      {14, 7, Kind::kHelp, 0, 66, 0, 0},        // "F8  = Ins line"
      {3, 8, Kind::kHelp, 0, 68, 0, 0},         // "F10 = Exit"
      {11, 8, Kind::kNothing, 0, 0, 0, 0},
      {1, 9, Kind::kNothing, 0, 0, 0, 0},       // below the help
      {0, 0, Kind::kNothing, 0, 0, 0, 0},
      {81, 26, Kind::kNothing, 0, 0, 0, 0},     // a larger terminal's cells
      {200, 10, Kind::kNothing, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    const mm::ClickTarget t = mm::click_target(c.col, c.row);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(t.scan, c.scan);
    EXPECT_EQ(t.x, c.x);
    EXPECT_EQ(t.y, c.y);
  }
}

// The whole screen and what the speaker did, to compare two ways of
// doing the same thing.
struct Outcome {
  std::vector<uint8_t> screen;
  std::vector<std::string> events;
  int x, y;
  bool operator==(const Outcome&) const = default;
};

Outcome outcome() {
  const con::State& s = con::state();
  return {std::vector<uint8_t>(s.screen, s.screen + con::kScreenBytes), fake::rec().events, mm::g.edit_x,
          mm::g.edit_y};
}

class Click : public Editor {};

// A chart glyph in each of the 16 chart rows, at a plain cell, at the end
// of a row and in the last cell: the same as ESC then that key.
TEST_F(Click, ChartGlyphEntersItsCodeAsEscapeThenTheKey) {
  struct Where {
    int x, y;
  } places[] = {{5, 3}, {40, 7}, {40, 20}};
  for (int chart_row = 0; chart_row < 16; ++chart_row) {
    for (const Where& w : places) {
      const int col = 65 + (chart_row * 7) % 16;
      const uint8_t code = static_cast<uint8_t>(chart_row * 16 + (col - 65));
      SCOPED_TRACE("code " + std::to_string(code) + " at " + std::to_string(w.x) + "," + std::to_string(w.y));

      start();
      put_row(w.y, "some text already here");
      at(w.x, w.y);
      fake::key(code);  // the key after ESC
      mm::escape_key();
      const Outcome by_key = outcome();

      start();
      put_row(w.y, "some text already here");
      at(w.x, w.y);
      mm::click(col, 4 + chart_row);
      EXPECT_EQ(outcome(), by_key);
      EXPECT_EQ(mm::win_char(w.x, w.y), code);
      EXPECT_TRUE(fake::rec().keys.empty());
    }
  }
}

TEST_F(Click, WindowCellBecomesTheEditingPosition) {
  put_row(4, "abc");
  at(1, 1);
  mm::click(21, 6);
  EXPECT_EQ(pos(), (std::pair{2, 4}));
  EXPECT_EQ(row(4), pad("abc"));  // nothing typed
  EXPECT_TRUE(fake::rec().events.empty());
  mm::click(59, 22);
  EXPECT_EQ(pos(), (std::pair{40, 20}));
}

TEST_F(Click, HelpLinesActAsTheirKeys) {
  ScopedTempDir dir;
  // F1 centres the row.
  put_row(2, "abc");
  at(7, 2);
  mm::click(1, 4);
  EXPECT_EQ(row(2), pad(std::string(18, ' ') + "abc"));
  // F8 inserts a row, F7 deletes it again.
  mm::click(1, 7);
  EXPECT_EQ(row(2), pad(""));
  EXPECT_EQ(row(3), pad(std::string(18, ' ') + "abc"));
  mm::click(1, 6);
  EXPECT_EQ(row(2), pad(std::string(18, ' ') + "abc"));
  // F5 with no file: the low beep.
  mm::click(1, 5);
  EXPECT_EQ(beeps(250), 1);
  EXPECT_FALSE(mm::g.done);
  // F10 ends editing.
  mm::click(1, 8);
  EXPECT_TRUE(mm::g.done);
  EXPECT_EQ(pos(), (std::pair{7, 2}));
}

TEST_F(Click, EscapeHelpLineEntersTheNextKeyLiterally) {
  at(5, 3);
  fake::key(13);  // Enter's code, stored rather than acted on
  mm::click(3, 3);
  EXPECT_EQ(mm::win_char(5, 3), 13);
  EXPECT_EQ(pos(), (std::pair{6, 3}));
  EXPECT_TRUE(fake::rec().events.empty());
}

TEST_F(Click, ElsewhereNothingHappens) {
  put_row(1, "text");
  at(3, 1);
  const Outcome before = outcome();
  for (auto [col, row] : {std::pair{64, 4}, {60, 3}, {17, 3}, {1, 1}, {30, 2}, {30, 24}, {12, 5}, {80, 25}}) {
    mm::click(col, row);
    EXPECT_EQ(outcome(), before) << col << "," << row;
  }
}

}  // namespace

namespace {

// Clicks as the loop reads them from the console.
class ClickInTheLoop : public Editor {};

TEST_F(ClickInTheLoop, ReportsOnWhileEditingOnly) {
  EXPECT_FALSE(fake::rec().pointer_on);
  fake::before_key_once([] { EXPECT_TRUE(fake::rec().pointer_on); });
  fake::type("a");
  run();
  EXPECT_FALSE(fake::rec().pointer_on);
  EXPECT_EQ(fake::rec().pointer_log, (std::vector<bool>{true, false}));
}

TEST_F(ClickInTheLoop, ChartWindowAndHelp) {
  fake::click(65 + 9, 4 + 12);  // code 201
  fake::type("a");
  fake::click(30, 10);          // window cell (11, 8)
  fake::type("b");
  fake::click(1, 3);            // ESC = Any char, then the key
  fake::key(10);
  fake::click(70, 2);           // nothing
  fake::type("c");
  run();
  EXPECT_EQ(row(1), pad("\xc9" "a"));
  EXPECT_EQ(row(8), pad(std::string(10, ' ') + "b\x0a" "c"));
  EXPECT_EQ(pos(), (std::pair{14, 8}));
}

TEST_F(ClickInTheLoop, AfterEscape) {
  go(5, 2);
  fake::key(27);
  fake::click(30, 2);   // the ruler: nothing, ESC still waits
  fake::click(65, 4);   // code 0 from the chart
  fake::key(27);
  fake::click(24, 5);   // window cell (5, 3): the position moves, ESC still waits
  fake::key('~');
  fake::key(27);
  fake::click(2, 3);    // the ESC help line: code 27
  fake::key(27);
  fake::click(4, 4);    // F1's help line: code 0, then F1's scan code typed as ';'
  run();
  EXPECT_EQ(row(2), pad(std::string("    \0", 5)));
  EXPECT_EQ(row(3), pad(std::string("    ~\x1b\0;", 8)));
  EXPECT_EQ(pos(), (std::pair{9, 3}));
  EXPECT_TRUE(fake::rec().events.empty());
}

// Where keys are read as text (the dialogue), clicks and pastes are
// passed over.
TEST_F(ClickInTheLoop, NeverTypedWhereKeysAreRead) {
  fake::click(70, 5);
  fake::paste(U"12");
  fake::type("7\r");
  EXPECT_EQ(con::input_number(), 7);
  EXPECT_TRUE(fake::rec().keys.empty());
}

}  // namespace
