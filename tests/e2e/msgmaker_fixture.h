// msgmaker in an 80x25 pseudo-terminal, run in a fresh directory: the
// shared session as a test fixture, its failures reported with the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/data_file.h"
#include "tests/common/session.h"

// How the terminal's screen differs from the golden start-up picture;
// empty when it is the same.
inline std::string startup_difference(const harness::Term& t) {
  const harness::Golden golden = harness::load_golden("startup");
  if (!golden.error.empty()) return golden.error;
  return harness::picture_difference(golden.picture, harness::picture_of(t, golden.key));
}

class Msgmaker : public ::testing::Test, public harness::MsgmakerSession {
 protected:
  // Starts the program and waits for its first complete screen.
  void start(const std::vector<std::string>& argv = {MSGMAKER_BIN}) {
    ASSERT_TRUE(MsgmakerSession::start(argv)) << t.screen_dump();
  }
  // F10 and the three answers, each awaited at its prompt.
  void answer(const std::string& lines, const std::string& signature, const std::string& name) {
    ASSERT_TRUE(MsgmakerSession::answer(lines, signature, name)) << t.screen_dump();
  }

  // Window row y, 40 columns and a bar, so trailing blanks show.
  std::string row(int y) const { return window_row(y) + "|"; }
  static std::string pad(const std::string& s) { return s + std::string(40 - s.size(), ' ') + "|"; }
};
