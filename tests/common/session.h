// msgmaker run in an 80x25 pseudo-terminal in a fresh temporary directory:
// started and awaited until its editor is ready, typed at, its window and
// its saved file read back. The end-to-end tests, the screenshot tool and
// the bench all drive it through this.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "msgmaker/editor.h"
#include "tests/common/temp_dir.h"
#include "tests/common/vtharness.h"

namespace harness {

// The screen row that holds text, searched from the bottom; 0 for none.
int find_row(const Term& t, std::string_view text);

class MsgmakerSession {
 public:
  TempDir folder;
  const std::string dir = folder.path();
  Term t;

  // The editor's first screen is complete: the chart's last row and the
  // window's last row number are there and the cursor stands in the
  // window's top-left cell.
  static bool editor_ready(const Term& t);

  // Starts the program in dir and waits for the editor's first screen, and
  // a little quiet after it. False when it cannot start or never gets ready.
  bool start(const std::vector<std::string>& argv = {MSGMAKER_BIN}, int max_ms = 5000);

  // Bytes and keys, each followed by the output they caused.
  void keys(std::string_view bytes);
  void key(int k, int mods = VTERM_MOD_NONE);
  // A key that beeps: the program pauses 100 ms with the tone.
  void beeping(std::string_view bytes);
  // ESC and the next key, apart as a person types them.
  void esc_then(std::string_view bytes);

  // Window row y (1 to 20) as the terminal shows it: 40 glyphs in UTF-8.
  std::string window_row(int y) const;
  // The cursor in window coordinates.
  std::pair<int, int> window_cursor() const;

  int find_row(std::string_view text) const { return harness::find_row(t, text); }
  bool wait_screen(std::string_view text, int max_ms = 5000);

  // F10 and the three answers, each awaited at its prompt; false when a
  // prompt does not come. An answer of no lines ends after the first.
  bool answer(const std::string& lines, const std::string& signature, const std::string& name);

  std::string path(const std::string& name) const { return folder.path(name); }
  std::string read_file(const std::string& name) const { return folder.read(name); }
  void write_file(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }
};

}  // namespace harness
