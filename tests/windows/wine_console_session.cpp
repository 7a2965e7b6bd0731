// The wine console stage's session, and the same input given to the editor
// in memory through the scripted backend.
#include <limits.h>
#include <unistd.h>

#include "console/pc/console.h"
#include "msgmaker/editor.h"
#include "stage.h"
#include "tests/common/scripted_backend.h"
#include "wine_console.h"

namespace wc {
namespace {

Act key(const char* k) { return {Act::Key, k, 0, 0, U""}; }
Act text(const char* t) { return {Act::Text, t, 0, 0, U""}; }
Act esc_then(const char* k) { return {Act::EscThen, k, 0, 0, U""}; }
Act click(int col, int row) { return {Act::Click, "", col, row, U""}; }
Act shot(const char* name) { return {Act::Shot, name, 0, 0, U""}; }
// The chart has 16 codes to a row, with code 0 at column 65, row 4. So 0xC9 (201) is 9 columns
// across and 12 rows down: the click lands on column 74, row 16.
Act chart(int code) { return click(65 + code % 16, 4 + code / 16); }

}  // namespace

// Copies the shared steps and stops before the first F10, because the list below leaves the editor
// by clicking "F10 = Exit" and then answers the dialogue itself. Steps of a kind not tested for
// here are dropped.
std::vector<Act> session() {
  std::vector<Act> acts;
  for (const rt::Step& s : rt::session(true)) {
    if (s.kind == rt::Step::Key && s.arg == "F10") break;
    if (s.kind == rt::Step::Key) acts.push_back(key(s.arg.c_str()));
    if (s.kind == rt::Step::Text) acts.push_back(text(s.arg.c_str()));
    if (s.kind == rt::Step::EscThen) acts.push_back(esc_then(s.arg.c_str()));
  }
  // Clicks are in screen cells: window cell (x, y) is screen cell (19 + x, 2 + y), so (5, 6) is
  // (24, 8).
  const std::vector<Act> rest = {
      click(20 + 4, 3 + 5),  // window cell (5, 6)
      chart(0xC9),           // a box corner
      chart('A'),
      click(3, 3),  // "ESC = Any char", then a chart glyph: literal
      chart(0x01),
      esc_then("ctrl+v"),  // ESC then Ctrl+V: the code 22 itself
      text("q"),
      key("ctrl+z"),  // undoes the q
      click(20, 3 + 8),  // window cell (1, 9)
      {Act::Paste, "", 0, 0, U"Tab\there ~\u00E9\u2554\n\u263A next\u20AC row\r\nthird"},
      key("Up"),
      click(2, 4),  // "F1 = Center": centres the row
      shot("editor"),
      click(2, 8),  // "F10 = Exit"
      shot("dialogue"),
      text("9"),
      key("Return"),
      text("Real kez"),
      key("BackSpace"),
      text("y test"),
      key("Return"),
      text("  exectest -x "),
      key("Return"),
      shot("end"),
  };
  acts.insert(acts.end(), rest.begin(), rest.end());
  return acts;
}

namespace {


struct KeyForm {
  const char* name;
  con::KeyEvent key;
};

// Keys with a character carry its code in the first field, the others 0 there and a key code in
// the second: Return is {13, 0}, F1 {0, 59}. A key new to the session needs a row here, or
// expected_file() gives up and returns an empty string.
constexpr KeyForm kKeys[] = {
    {"F1", {0, 59, false}},         {"F5", {0, 63, false}},      {"F7", {0, 65, false}},
    {"F8", {0, 66, false}},         {"F10", {0, 68, false}},     {"Home", {0, 71, false}},
    {"Up", {0, 72, false}},         {"Left", {0, 75, false}},    {"Right", {0, 77, false}},
    {"End", {0, 79, false}},        {"Down", {0, 80, false}},    {"Insert", {0, 82, false}},
    {"Delete", {0, 83, false}},     {"ctrl+End", {0, 117, false}}, {"Return", {13, 0, false}},
    {"BackSpace", {8, 0, false}},   {"Escape", {27, 0, false}},  {"asciitilde", {'~', 0, false}},
    {"ctrl+z", {26, 0, false}},     {"ctrl+v", {22, 0, false}},
};

bool push_key(const std::string& name) {
  for (const KeyForm& k : kKeys) {
    if (name != k.name) continue;
    fake::push_key(k.key);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace wc


namespace wc {

// Queues the whole session first, then runs the editor over it. An unknown key returns before the
// folder is changed.
std::string expected_file(const std::vector<Act>& acts, const std::string& dir) {
  fake::reset();
  // Running out of input then ends the editor with OutOfKeys, caught below, instead of leaving it
  // waiting.
  fake::rec().run_out = fake::RunOut::kThrow;
  for (const Act& a : acts) {
    switch (a.kind) {
      case Act::Text: fake::type(a.arg); break;
      // Two keys in a row: Escape here, then the named key through the case below.
      case Act::EscThen:
        push_key("Escape");
        [[fallthrough]];
      case Act::Key:
        if (!push_key(a.arg)) return "";
        break;
      case Act::Click: fake::click(a.col, a.row); break;
      case Act::Paste: fake::paste(a.paste); break;
      case Act::Shot: break;
    }
  }
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here) || chdir(dir.c_str()) != 0) return "";
  try {
    // Starts from fresh globals, so nothing from an earlier run reaches the file.
    mm::g = mm::Globals{};
    mm::draw_editor_screen();
    mm::editing_loop();
    mm::save_dialogue();
  } catch (const fake::OutOfKeys&) {
  } catch (const fake::Exit&) {
  }
  // The name is relative, so the file is read before going back to the old folder.
  std::string saved;
  rt::read_file("vorntal2.dat", saved);
  if (chdir(here) != 0) return "";
  return saved;
}

}  // namespace wc
