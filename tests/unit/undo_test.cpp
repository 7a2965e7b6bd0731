#include <algorithm>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "msgmaker/editor.h"
#include "tests/common/seeded_random.h"
#include "tests/common/temp_dir.h"
#include "tests/common/data_file.h"

namespace {

using con::KeyEvent;

static_assert(mm::kUndoSteps >= 200);

constexpr uint8_t kCtrlZ = 26, kCtrlY = 25, kEsc = 27;
constexpr uint8_t kAltP = 25, kAltBracket = 26;  // scan codes

KeyEvent code(uint8_t c) { return KeyEvent{c, 0, false}; }
KeyEvent scan(uint8_t s) { return KeyEvent{0, s, false}; }

// What the user sees when a key is read: the 20 window rows with the
// overflow cell after the bar, each followed by its attributes (w the
// window's colours, . the start-up ones), the editing position and the
// cursor of the last frame, relative to the window.
struct Seen {
  std::string picture;
  int frames = 0;
  int beeps = 0;
  // The rows and the position apart: typed text may hold "at " too.
  std::string cells() const { return picture.substr(0, picture.rfind('\n') + 1); }
  std::string where() const { return picture.substr(picture.rfind('\n') + 1); }
};

std::string picture() {
  std::string s;
  for (int y = 1; y <= 20; ++y) {
    for (int x = 1; x <= 40; ++x) s.push_back(static_cast<char>(mm::win_char(x, y)));
    s.push_back('|');
    s.push_back(static_cast<char>(mm::overflow_char(y)));
    s += "|  ";
    for (int c = mm::kWinLeft; c <= mm::kOverflowCol; ++c) {
      const uint8_t a = con::cell_attr(c, mm::win_screen_row(y));
      s.push_back(a == 28 ? 'w' : a == mm::g.saved_attr ? '.' : '?');
    }
    s.push_back('\n');
  }
  s += "at " + std::to_string(mm::g.edit_x) + "," + std::to_string(mm::g.edit_y);
  s += " cursor " + std::to_string(fake::rec().cursor_col - mm::kWinLeft + 1) + "," +
       std::to_string(fake::rec().cursor_row - mm::kWinTop + 1);
  return s;
}

// The start-up window: blank in the window's colours, blank overflow cells
// in the start-up colours, the position at the top left.
std::string start_picture() {
  std::string s;
  for (int y = 1; y <= 20; ++y) s += std::string(40, ' ') + "| |  " + std::string(40, 'w') + ".\n";
  return s + "at 1,1 cursor 1,1";
}

// One key press of a scripted session and whether it changes the window.
struct Press {
  std::vector<KeyEvent> keys;
  bool changes;
  std::string what;
};

class Undo : public Editor {
 protected:
  std::vector<Press> presses;
  std::vector<Seen> seen;  // at the read of each press, and one after the last

  void press(std::vector<KeyEvent> keys, bool changes, std::string what) {
    presses.push_back({std::move(keys), changes, std::move(what)});
  }
  void typed(std::string_view text) {
    for (char c : text) press({code(static_cast<uint8_t>(c))}, true, std::string("type ") + c);
  }
  void moves(int n, uint8_t s, const std::string& what) {
    for (int i = 0; i < n; ++i) press({scan(s)}, false, what);
  }
  void undo(int n = 1) {
    for (int i = 0; i < n; ++i) press({code(kCtrlZ)}, true, "undo");
  }
  void redo(int n = 1) {
    for (int i = 0; i < n; ++i) press({code(kCtrlY)}, true, "redo");
  }

  // Runs the presses and F10, noting what is seen when each press is read.
  void play() {
    std::vector<int> starts;  // backend reads at which each press begins
    int reads = 0;
    for (const Press& p : presses) {
      starts.push_back(reads);
      for (const KeyEvent& k : p.keys) fake::push_key(k);
      reads += static_cast<int>(p.keys.size());
    }
    starts.push_back(reads);  // F10
    seen.assign(starts.size(), Seen{});
    int read = 0;
    size_t next = 0;
    fake::rec().before_key = [&] {
      if (next < starts.size() && read == starts[next])
        seen[next++] = Seen{picture(), fake::rec().frames, beeps()};
      ++read;
    };
    run();
    fake::rec().before_key = nullptr;
    ASSERT_EQ(next, starts.size());
  }

  // The presses that changed the window, as the script says.
  std::vector<size_t> steps() const {
    std::vector<size_t> s;
    for (size_t i = 0; i < presses.size(); ++i)
      if (presses[i].changes) s.push_back(i);
    return s;
  }
};

// Every kind of step, with keys between them that change nothing: undone
// to the start screen one step at a time and redone to the end again.
TEST_F(Undo, EveryKindOfStepUndoneToTheStartAndRedone) {
  ScopedTempDir dir;
  dir.write("vorntal2.dat", header("", "", 14) + "loaded row one");

  typed("garbage");
  press({scan(fake::F5)}, true, "F5 loads");
  press({scan(fake::F5)}, false, "F5 loads the same again");
  press({scan(fake::Up)}, false, "Up in row 1 beeps");
  moves(1, fake::Down, "Down");
  moves(1, fake::Home, "Home");
  typed("abcdefghijklmnopqrstuvwxyz0123456789ABCD");  // the last one wraps to (1, 3)
  moves(1, fake::Up, "Up");
  press({scan(fake::Ins)}, true, "Ins pushes D beside the window");
  press({scan(fake::Del)}, true, "Del pulls D back");
  press({scan(fake::Del)}, true, "Del again");
  moves(1, fake::End, "End");
  press({code(8)}, false, "Backspace that moves but changes no cell");
  moves(1, fake::Home, "Home");
  moves(2, fake::Right, "Right");
  press({code(8)}, true, "Backspace");
  press({code(kEsc), code(1)}, true, "ESC 1");
  press({code(kEsc), code(kCtrlZ)}, true, "ESC Ctrl+Z");
  press({code(kEsc), code(kCtrlY)}, true, "ESC Ctrl+Y");
  press({code(kEsc), scan(fake::F1)}, true, "ESC F1: 0 and a semicolon");
  press({code(kEsc), scan(kAltP)}, true, "ESC Alt+P: 0, its scan code 25 ignored");
  press({code(kEsc), scan(kAltBracket)}, true, "ESC Alt+[: 0, its scan code 26 ignored");
  press({scan(fake::CtrlEnd)}, true, "Ctrl+End");
  press({scan(fake::CtrlEnd)}, false, "Ctrl+End again");
  moves(1, fake::Down, "Down");
  typed("mid");
  press({scan(fake::F1)}, true, "F1");
  press({scan(fake::F1)}, false, "F1 again");
  press({scan(fake::F7)}, true, "F7");
  moves(1, fake::Up, "Up");
  press({scan(fake::F8)}, true, "F8");
  moves(18, fake::Down, "Down");
  moves(1, fake::Home, "Home");
  press({code(13)}, false, "Enter in row 20 beeps");
  moves(39, fake::Right, "Right");
  press({code('x')}, false, "typing into the last cell beeps");
  press({code(kEsc), code('q')}, true, "ESC q into the last cell");
  press({scan(fake::Right)}, false, "Right at the end beeps");
  press({scan(fake::Del)}, true, "Del in the last cell");
  press({scan(fake::F7)}, false, "F7 on the blank last row");

  const std::vector<size_t> step = steps();
  const size_t n = step.size();
  const size_t session = presses.size();
  undo(static_cast<int>(n) + 1);
  redo(static_cast<int>(n) + 1);
  play();

  // The session did what the script says of it.
  ASSERT_EQ(seen[0].picture, start_picture());
  for (size_t i = 0; i < session; ++i) {
    SCOPED_TRACE(presses[i].what + " (press " + std::to_string(i) + ")");
    const bool changed = seen[i + 1].cells() != seen[i].cells();
    EXPECT_EQ(changed, presses[i].changes);
  }
  const std::string end =
      "loaded row one                          | |  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.\n"
      "                                        |D|  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.\n"
      "b\x01\x1a\x19\x00;\x00\x00                                | |  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.\n"
      "                                        | |  wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww.\n";
  EXPECT_EQ(seen[session].picture.substr(0, end.size()), std::string(end.data(), end.size()));

  // Undo: each step back to what was seen when its key was read, in one
  // frame; then a beep, and nothing changes.
  for (size_t k = 0; k < n; ++k) {
    const size_t s = step[n - 1 - k];
    const size_t at = session + k + 1;  // the read after this undo
    SCOPED_TRACE("undo of " + presses[s].what);
    EXPECT_EQ(seen[at].picture, seen[s].picture);
    EXPECT_EQ(seen[at].frames - seen[at - 1].frames, 1);
    EXPECT_EQ(seen[at].beeps, seen[at - 1].beeps);
  }
  size_t at = session + n + 1;
  EXPECT_EQ(seen[at].picture, start_picture());
  EXPECT_EQ(seen[at].beeps, seen[at - 1].beeps + 1);

  // Redo: each step forward to what was seen at the next key's read.
  for (size_t k = 0; k < n; ++k) {
    const size_t s = step[k];
    at = session + n + 1 + k + 1;
    SCOPED_TRACE("redo of " + presses[s].what);
    EXPECT_EQ(seen[at].picture, seen[s + 1].picture);
    EXPECT_EQ(seen[at].frames - seen[at - 1].frames, 1);
    EXPECT_EQ(seen[at].beeps, seen[at - 1].beeps);
  }
  ++at;
  EXPECT_EQ(seen[at].picture, seen[session].picture);
  EXPECT_EQ(seen[at].beeps, seen[at - 1].beeps + 1);
}

TEST_F(Undo, NothingToUndoOrRedoBeepsAsTheEdgeDoes) {
  press({scan(fake::Up)}, false, "Up in row 1");
  undo();
  redo();
  play();
  const std::vector<std::string> edge = {"tone 500", "wait 100", "tone 0"};
  std::vector<std::string> want;
  for (int i = 0; i < 3; ++i) want.insert(want.end(), edge.begin(), edge.end());
  EXPECT_EQ(fake::rec().events, want);
  for (const Seen& s : seen) EXPECT_EQ(s.picture, start_picture());
}

TEST_F(Undo, AChangeDropsWhatWasUndone) {
  typed("abc");
  undo(2);
  typed("x");
  redo();  // nothing left to redo: a beep
  undo();
  undo();
  undo();  // the start: a beep
  play();
  EXPECT_EQ(row(1), pad(""));
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(seen[6].picture.substr(0, 42), "ax" + std::string(38, ' ') + "| ");
  EXPECT_EQ(seen[7].picture, seen[6].picture);  // the redo that beeped
  EXPECT_EQ(seen[8].picture.substr(0, 42), "a" + std::string(39, ' ') + "| ");
  EXPECT_EQ(seen[9].picture, start_picture());
}

TEST_F(Undo, KeysThatChangeNothingKeepWhatCanBeRedone) {
  ScopedTempDir dir;  // no data file
  typed("ab");
  undo();
  press({scan(fake::Up)}, false, "Up in row 1 beeps");
  moves(1, fake::Down, "Down");
  press({scan(fake::F5)}, false, "F5 without a file beeps low");
  press({scan(fake::Del)}, false, "Del on a blank row");
  redo();
  play();
  EXPECT_EQ(row(1), pad("ab"));
  EXPECT_EQ(pos(), (std::pair{3, 1}));
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(beeps(250), 1);
}

// The position comes back as it was when the changing key was read, not
// where the cursor moved afterwards; redone, as the key left it.
TEST_F(Undo, ThePositionIsTheOneOfTheStepsKey) {
  typed("ab");
  moves(5, fake::Down, "Down");
  undo();
  moves(1, fake::Down, "Down");
  redo();
  play();
  EXPECT_EQ(seen[8].picture.substr(0, 42), "a" + std::string(39, ' ') + "| ");
  EXPECT_EQ(seen[8].where(), "at 2,1 cursor 2,1");
  EXPECT_EQ(seen[10].picture.substr(0, 42), "ab" + std::string(38, ' ') + "| ");
  EXPECT_EQ(seen[10].where(), "at 3,1 cursor 3,1");
}

// Typing in column 40 leaves the column at 41 until the next read: redone,
// the position is where the next key was read, at the start of the next row.
TEST_F(Undo, RedoOfTheWrapAtColumn40) {
  moves(39, fake::Right, "Right");
  typed("z");
  undo();
  redo();
  typed("y");
  play();
  EXPECT_EQ(row(1), pad(std::string(39, ' ') + "z"));
  EXPECT_EQ(row(2), pad("y"));
  EXPECT_EQ(pos(), (std::pair{2, 2}));
}

TEST_F(Undo, EscThenCtrlZOrCtrlYStoresTheCode) {
  press({code(kEsc), code(kCtrlZ)}, true, "ESC Ctrl+Z");
  press({code(kEsc), code(kCtrlY)}, true, "ESC Ctrl+Y");
  play();
  EXPECT_EQ(mm::win_char(1, 1), 26);
  EXPECT_EQ(mm::win_char(2, 1), 25);
  EXPECT_EQ(pos(), (std::pair{3, 1}));
  EXPECT_EQ(beeps(), 0);
}

// More steps than the ring holds: the oldest go, the newest come back.
TEST_F(Undo, TheOldestStepsGoWhenFull) {
  const int typed_n = mm::kUndoSteps + 60;
  std::string text;
  for (int i = 0; i < typed_n; ++i) text.push_back(static_cast<char>('a' + i % 26));
  typed(text);
  undo(mm::kUndoSteps);
  undo();  // the oldest steps are gone: a beep
  redo(mm::kUndoSteps);
  redo();  // a beep
  play();
  const size_t back = static_cast<size_t>(typed_n + mm::kUndoSteps);
  std::string kept = text.substr(0, 60);
  for (int y = 1; y <= 2; ++y) {
    const std::string want = kept.substr(static_cast<size_t>((y - 1) * 40), 40);
    EXPECT_EQ(seen[back].picture.substr(static_cast<size_t>((y - 1) * 87), 40), want + std::string(40 - want.size(), ' '));
  }
  EXPECT_EQ(seen[back].where(), "at 21,2 cursor 21,2");
  EXPECT_EQ(seen[back + 1].picture, seen[back].picture);
  EXPECT_EQ(seen[back + 1].beeps, seen[back].beeps + 1);
  EXPECT_EQ(seen.back().picture, seen[static_cast<size_t>(typed_n)].picture);
  EXPECT_EQ(beeps(), 2);
  for (int y = 1; y <= 7; ++y) EXPECT_EQ(row(y), text.substr(static_cast<size_t>((y - 1) * 40), 40) + "|");
}

// Random edits, undos and redos against a plain list of what was seen:
// the undo history is the list, cut at the front to the ring's size.
class UndoRandom : public Undo {
 protected:
  void session(unsigned seed) {
    start();
    presses.clear();
    SeededRandom rng(seed);
    // Rounds of edits long enough to fill the ring, then undos and redos in
    // runs, some of them past either end.
    const KeyEvent edits[] = {code('a'),           code('b'),        code(8),        scan(fake::Del),
                              scan(fake::Ins),     scan(fake::F7),   scan(fake::F8), scan(fake::F1),
                              scan(fake::CtrlEnd), scan(fake::Left), scan(fake::Up), scan(fake::Down),
                              scan(fake::Right),   scan(fake::End),  code(13)};
    auto edit = [&] {
      if (rng() % 2)
        press({code(static_cast<uint8_t>('a' + rng() % 26))}, false, "edit");
      else
        press({edits[rng() % std::size(edits)]}, false, "edit");
    };
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 400; ++i) edit();
      for (int i = 0; i < 60; ++i) {
        const auto r = rng() % 3;
        if (r == 0)
          edit();
        else if (r == 1)
          undo(1 + static_cast<int>(rng() % 12));
        else
          redo(1 + static_cast<int>(rng() % 12));
      }
      if (round == 1) undo(mm::kUndoSteps + 40);  // past the oldest kept step
      if (round == 2) {
        undo(mm::kUndoSteps + 40);
        redo(mm::kUndoSteps + 40);
      }
    }
    play();

    // The list: pictures of the states that can be reached, and where the
    // window stands among them; each step also keeps the two positions.
    struct State {
      std::string cells;
      std::string before, after;  // positions of the step that led here
    };
    std::vector<State> list{{seen[0].cells(), "", ""}};
    size_t cur = 0, most = 1;
    int beeped = 0;
    for (size_t i = 0; i < presses.size(); ++i) {
      const Seen& now = seen[i];
      const Seen& next = seen[i + 1];
      SCOPED_TRACE("press " + std::to_string(i));
      const bool is_undo = presses[i].what == "undo", is_redo = presses[i].what == "redo";
      if (is_undo || is_redo) {
        const bool none = is_undo ? cur == 0 : cur + 1 == list.size();
        if (none) {
          ++beeped;
          ASSERT_EQ(next.picture, now.picture);
          ASSERT_EQ(next.beeps, now.beeps + 1);
          continue;
        }
        cur = is_undo ? cur - 1 : cur + 1;
        ASSERT_EQ(next.cells(), list[cur].cells);
        ASSERT_EQ(next.where(), is_undo ? list[cur + 1].before : list[cur].after);
        ASSERT_EQ(next.frames - now.frames, 1);
      } else if (next.cells() != now.cells()) {
        list.resize(cur + 1);
        list.push_back({next.cells(), now.where(), next.where()});
        if (list.size() > static_cast<size_t>(mm::kUndoSteps) + 1) list.erase(list.begin());
        cur = list.size() - 1;
        most = std::max(most, list.size());
      }
    }
    EXPECT_GT(beeped, 0);
    EXPECT_EQ(most, static_cast<size_t>(mm::kUndoSteps) + 1);  // the ring was full
  }
};

TEST_F(UndoRandom, SessionsAgreeWithAList) {
  for (unsigned seed : {1u, 2560585785u, SeededRandom::fresh()}) session(seed);
}

}  // namespace
