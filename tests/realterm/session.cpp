#include "stage.h"
#include "tests/common/data_file.h"

namespace rt {
namespace {

std::string row(const std::string& s) {
  std::string r = s;
  r.resize(40, ' ');
  return r;
}

}  // namespace

std::string old_file() {
  const std::string text = row("The quick brown fox") + "jumps over";
  return data_file("old signature", "OLD", text);
}

// The window after each step, position as (column, row) in the window:
//   F5                        r1 "The quick brown fox", r2 "jumps over"; (1,1)
//   End, " said"              r1 "The quick brown fox said"; (25,1)
//   ESC ~, ESC F1, ESC Enter  126, then 0 and ';' (F1's scan code 59), 13; (29,1)
//   Down, End, " the lazy dog" r2 "jumps over the lazy dog"; (24,2)
//   Home, Right, Right, Del   r2 "jups over the lazy dog"; (3,2)
//   Ins                       r2 "ju ps over the lazy dog"; (3,2)
//   Enter, "third line here"  r3; (16,3)
//   Left x5, Ctrl+End         r3 "third line"; (11,3)
//   Backspace                 r3 "third lin"; (10,3)
//   Enter, "to be deleted", F7  r4 typed, then deleted; (14,4)
//   Up, F8                    r3 blank, r4 "third lin"; (14,3)
//   "centre me", F1           r3 centred: 15 blanks, then the text
//   F10; 4 lines; signature with a typo mended by Backspace; a name
//   upper-cased and trimmed by the dialogue.
std::vector<Step> session(bool ctrl_end) {
  std::vector<Step> s = {
      {Step::Key, "F5"},
      {Step::Key, "End"},
      {Step::Text, " said"},
      {Step::EscThen, "asciitilde"},
      {Step::EscThen, "F1"},
      {Step::EscThen, "Return"},
      {Step::Key, "Down"},
      {Step::Key, "End"},
      {Step::Text, " the lazy dog"},
      {Step::Key, "Home"},
      {Step::Key, "Right"},
      {Step::Key, "Right"},
      {Step::Key, "Delete"},
      {Step::Key, "Insert"},
      {Step::Key, "Return"},
      {Step::Text, "third line here"},
      {Step::Key, "Left"},
      {Step::Key, "Left"},
      {Step::Key, "Left"},
      {Step::Key, "Left"},
      {Step::Key, "Left"},
  };
  if (ctrl_end) s.push_back({Step::Key, "ctrl+End"});
  const std::vector<Step> rest = {
      {Step::Key, "BackSpace"},
      {Step::Key, "Return"},
      {Step::Text, "to be deleted"},
      {Step::Key, "F7"},
      {Step::Key, "Up"},
      {Step::Key, "F8"},
      {Step::Text, "centre me"},
      {Step::Key, "F1"},
      {Step::Shot, "editor"},
      {Step::Key, "F10"},
      {Step::Shot, "dialogue"},
      {Step::Text, "4"},
      {Step::Key, "Return"},
      {Step::Text, "Real kez"},
      {Step::Key, "BackSpace"},
      {Step::Text, "y test"},
      {Step::Key, "Return"},
      {Step::Text, "  exectest -x "},
      {Step::Key, "Return"},
  };
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

std::string expected_file(bool ctrl_end) {
  std::string r1 = "The quick brown fox said";
  r1 += '\x7e';
  r1 += '\0';
  r1 += ";\r";
  const std::string r4 = ctrl_end ? "third lin" : "third lin here";
  const std::string text = row(r1) + row("ju ps over the lazy dog") + row(std::string(15, ' ') + "centre me") + r4;
  return data_file("Real key test", "EXECTEST -X", text);
}

}  // namespace rt
