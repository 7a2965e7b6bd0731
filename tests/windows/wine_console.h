// The wine console stage's session: what the user does, and the file the
// same input gives the editor in memory.
#pragma once

#include <string>
#include <vector>

namespace wc {

// One thing the user does.
struct Act {
  enum Kind { Key, Text, EscThen, Click, Paste, Shot } kind;
  std::string arg;      // key name as xdotool spells it, text, shot name
  int col = 0, row = 0;  // Click: the screen cell
  std::u32string paste;  // Paste: the clipboard's text
};

// The session: the realterm keys up to F10 (F5 loads the old file; typing,
// ESC then a key, every editing key), then the pointer and the paste, undo
// and the whole dialogue.
std::vector<Act> session();

// The file the session leaves when the editor gets it in memory, run in
// dir (which holds the old file F5 loads); empty when a key is unknown.
std::string expected_file(const std::vector<Act>& acts, const std::string& dir);

}  // namespace wc
