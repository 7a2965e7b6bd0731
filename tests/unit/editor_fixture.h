// A fresh console and editor for each test, with helpers to read the
// window back as text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/console.h"
#include "console/pc/cp437.h"
#include "datafile/message_file.h"
#include "msgmaker/editor.h"
#include "tests/common/screen_picture.h"
#include "tests/common/scripted_backend.h"

class Editor : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  void start(uint8_t start_attr = 7) {
    fake::reset(3, start_attr);
    mm::g = mm::Globals{};
    mm::draw_editor_screen();
  }

  // Runs the editing loop over the keys pushed so far, then F10.
  void run() {
    fake::ext(fake::F10);
    mm::editing_loop();
    EXPECT_FALSE(fake::rec().exhausted);
  }

  // Window row y as 40 characters and a bar, so trailing blanks show.
  static std::string row(int y) {
    std::string s;
    for (int x = 1; x <= 40; ++x) s.push_back(static_cast<char>(mm::win_char(x, y)));
    return s + "|";
  }

  static void put_row(int y, const std::string& text) {
    for (int x = 1; x <= 40; ++x)
      mm::set_win_char(x, y, x <= static_cast<int>(text.size()) ? static_cast<uint8_t>(text[x - 1]) : ' ');
  }

  static std::string pad(const std::string& s) { return s + std::string(40 - s.size(), ' ') + "|"; }

  static int beeps(int hz = 500) {
    int n = 0;
    for (const std::string& e : fake::rec().events)
      if (e == "tone " + std::to_string(hz)) ++n;
    return n;
  }

  static std::pair<int, int> pos() { return {mm::g.edit_x, mm::g.edit_y}; }

  // Puts the editing position at (x, y) through the keys, as a user would.
  static void go(int x, int y) {
    for (int i = 1; i < y; ++i) fake::ext(fake::Down);
    for (int i = 1; i < x; ++i) fake::ext(fake::Right);
  }
};

// The characters of screen row r, all 80 columns.
inline std::string screen_row(int r) {
  std::string s;
  for (int c = 1; c <= con::kCols; ++c) s.push_back(static_cast<char>(con::cell_char(c, r)));
  return s;
}

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The in-memory screen as a picture: each cell's code as its glyph, its
// attribute by the key, and the cursor on the screen.
inline harness::Picture console_picture(const harness::AttrKey& key) {
  harness::Picture p;
  for (int r = 1; r <= con::kRows; ++r) {
    std::u32string glyphs;
    std::string attrs;
    for (int c = 1; c <= con::kCols; ++c) {
      glyphs.push_back(con::cp437_to_unicode(con::cell_char(c, r)));
      attrs.push_back(harness::letter_of(key, con::cell_attr(c, r)));
    }
    p.glyphs.push_back(glyphs);
    p.attrs.push_back(attrs);
  }
  p.cursor_col = con::state().win_x1 + con::cursor_column() - 1;
  p.cursor_row = con::state().win_y1 + con::cursor_row() - 1;
  return p;
}

// Screen row r without its trailing blanks, as a listing line reads.
inline std::string screen_line(int r) { return trimmed(screen_row(r)); }
