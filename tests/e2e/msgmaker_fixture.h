// msgmaker in an 80x25 pseudo-terminal, run in a fresh directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "msgmaker/screen_layout.h"
#include "tests/common/data_file.h"
#include "tests/e2e/vtharness.h"

class Msgmaker : public ::testing::Test {
 protected:
  e2e::Term t;
  std::string dir;

  void SetUp() override {
    char tmpl[] = "/tmp/msgmaker-e2e-XXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }

  // Starts the program and waits for its first complete screen.
  void start(const std::vector<std::string>& argv = {MSGMAKER_BIN}) {
    ASSERT_TRUE(t.spawn(argv, dir));
    ASSERT_TRUE(t.wait_for([&] { return t.cursor() == std::pair{20, 3} && t.row_text(19).find("240") != std::string::npos; }))
        << t.screen_dump();
    t.settle(40);
  }

  void keys(std::string_view bytes) {
    t.send(bytes);
    t.settle(40);
  }
  void key(int k, int mods = VTERM_MOD_NONE) {
    t.key(k, mods);
    t.settle(40);
  }
  // A key that beeps: the program pauses 100 ms with the tone.
  void beeping(std::string_view bytes) {
    t.send(bytes);
    t.settle(250);
  }
  // ESC and the next key, apart as a person types them.
  void esc_then(std::string_view bytes) {
    t.send("\x1b");
    t.settle(120);
    keys(bytes);
  }

  // Window row y as libvterm shows it, 40 columns and a bar.
  std::string row(int y) const {
    std::string s;
    for (int x = 1; x <= 40; ++x) s += e2e::utf8(t.cell(mm::win_screen_col(x), mm::win_screen_row(y)).ch);
    return s + "|";
  }
  static std::string pad(const std::string& s) { return s + std::string(40 - s.size(), ' ') + "|"; }

  std::pair<int, int> window_cursor() const {
    return {t.cursor().first - mm::kWinLeft + 1, t.cursor().second - mm::kWinTop + 1};
  }

  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  // The screen row that holds text, searched from the bottom.
  int find_row(std::string_view text) const {
    for (int r = t.rows(); r >= 1; --r)
      if (t.row_text(r).find(text) != std::string::npos) return r;
    return 0;
  }
  bool wait_screen(std::string_view text, int max_ms = 5000) {
    return t.wait_for([&] { return find_row(text) != 0; }, max_ms);
  }

  // F10 and the three answers, each awaited at its prompt.
  void answer(const std::string& lines, const std::string& signature, const std::string& name) {
    t.key(VTERM_KEY_FUNCTION(10));
    ASSERT_TRUE(wait_screen("Number of lines to write: ")) << t.screen_dump();
    keys(lines + "\r");
    if (find_row("Not writing anything.")) return;
    ASSERT_TRUE(wait_screen("Signature string: ")) << t.screen_dump();
    keys(signature + "\r");
    ASSERT_TRUE(wait_screen("Filename to exec: ")) << t.screen_dump();
    keys(name + "\r");
  }
};

