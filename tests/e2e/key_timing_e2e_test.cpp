// msgmaker fed keys and answers as they come over time: ESC and the next key
// apart or together, a character's bytes far apart, and the terminal's
// answers to the start-up questions arriving long after them.
#include <string>
#include <vector>

#include "tests/e2e/msgmaker_fixture.h"

namespace {

const std::string E = "\x1b";

// Cursor reports as a terminal whose cursor is at the top left gives them,
// come too late for the start-up questions.
const std::string kLateReports = E + "[1;1R" + E + "[1;2R" + E + "[1;6R";

class KeyTiming : public Msgmaker {
 protected:
  // Starts msgmaker in term, sends the pieces gap_ms apart and returns the
  // window's first row once all is quiet.
  std::string first_row_after(harness::Term& term, const std::vector<std::string>& pieces, int gap_ms) {
    EXPECT_TRUE(term.spawn({MSGMAKER_BIN}, dir));
    EXPECT_TRUE(term.wait_for([&] { return harness::MsgmakerSession::editor_ready(term); }, 8000))
        << term.screen_dump();
    for (const std::string& piece : pieces) {
      term.send(piece);
      term.settle(gap_ms);
    }
    term.settle(300);
    return term.row_text(3).substr(19, 40);
  }

  // Saves one row through the dialogue and returns the message text written.
  std::string saved_text() {
    answer("1", "", "");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen_dump();
    const std::string file = read_file("vorntal2.dat");
    return file.size() >= 80 ? file.substr(80) : "(no file: " + std::to_string(file.size()) + " bytes)";
  }
};

// ESC, then a key: at any pause a person leaves, and in one burst as tmux and
// screen hand them on when the key came within their own wait.
TEST_F(KeyTiming, EscapeThenAKeyAtAnySpeed) {
  start();
  t.send(E);
  t.settle(300);
  keys("a");  // 300 ms apart
  t.send(E);
  t.settle(450);
  keys("1");  // 450 ms apart
  keys(E + "b");             // one burst, as an Alt key would come
  keys(E + "\r");            // ESC Enter: 13
  keys(E + "[1;3P");         // ESC then F1, merged by tmux: 0, then ';'
  keys(E + "[1;3A");         // ESC then Up, merged by tmux: 0, then 'H'
  keys(E + E + "OM");        // ESC, keypad Enter: 13
  t.send(E + "[");           // a sequence that never ends: ESC then '['
  t.settle(300);
  keys(E + "O");             // ... and ESC then 'O'
  t.settle(300);
  keys("z");
  EXPECT_EQ(saved_text(), std::string("a1b\r") + '\0' + ";" + '\0' + "H\r[Oz");
}

// The bytes of one character may come far apart on a slow line: the
// character still comes whole, and a broken one takes no key with it.
TEST_F(KeyTiming, CharacterBytesFarApart) {
  start();
  const std::vector<std::string> typed = {
      E, "\xc3", "\xa9",                // ESC é: 130
      E, "\xe2", "\x95", "\x94",        // ESC ╔: 201
      E, "\xc3", "q",                   // ESC, a lead byte and a letter: 'q'
      E, "\xe2\x96", "\xe2\x96\x91",    // ESC, a broken character, then ░: 176
      "x",
  };
  for (const std::string& piece : typed) {
    t.send(piece);
    t.settle(200);
  }
  EXPECT_EQ(saved_text(), "\x82\xc9q\xb0x");
}

// Answers to the start-up questions that come after the questions gave up
// waiting are no keys, wherever they land among the keys; nor are the
// strings terminals send unasked (OSC, DCS, APC), however they are split.
TEST_F(KeyTiming, LateAnswersAndStringsAreNoKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // sent gap_ms apart
    std::string text;                 // the first row as it shows
    int gap_ms = 30;
  };
  const Case cases[] = {
      {"after ESC", {E, kLateReports, "x"}, "x"},
      {"with ESC in one read", {E + kLateReports, "x"}, "x"},
      {"with the kitty flags", {E, E + "[?0u" + kLateReports, "y"}, "y"},
      {"among typed keys", {"b" + E + "[1;1Rc" + E + "[1;2R" + E + "[1;6Rd"}, "bcd"},
      {"one by one", {E + "[1;1R", "e", E + "[1;2R", E, E + "[1;6R", "f"}, "ef"},
      {"in pieces far apart", {"g" + E + "[1", ";1R" + E + "[1;2", "R" + E + "[1;6R", "h"}, "gh", 250},
      {"strings among keys", {"a" + E + "]11;rgb:0000/0000/0000" + E + "\\b" + E + "P>|xterm(388)" + E + "\\c" +
                              E + "_Gi=1;OK" + E + "\\d" + E + "]10;rgb:ffff/ffff/ffff\ae"}, "abcde"},
      {"a string in pieces far apart", {"i" + E + "]11;rgb:00", "00/0000/0000" + E, "\\j"}, "ij", 250},
      {"ESC and ] as tmux merges them, then a key", {E + "]", "k"}, "]k", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term;
    term.answer_queries(false);
    EXPECT_EQ(first_row_after(term, c.pieces, c.gap_ms), c.text + std::string(40 - c.text.size(), ' '));
    EXPECT_EQ(term.cursor(), (std::pair{20 + static_cast<int>(c.text.size()), 3}));
    term.send("\x03");
    EXPECT_EQ(term.wait_exit(), 255);
  }
}

// Strings however long, with sequences and strings inside them, a string
// the time limit ends, and an answer nobody asked for cut in two: none of
// it is typed, nothing beeps, and the keys around them are the keys.
TEST_F(KeyTiming, LongAndNestedStringsAndUnaskedAnswersAreNoKeys) {
  std::string base64;
  for (int i = 0; i < 8192; ++i) base64 += "QUJD"[i % 4];
  struct Case {
    const char* name;
    std::vector<std::string> pieces;  // sent gap_ms apart
    int gap_ms = 30;
  };
  const Case cases[] = {
      {"an 8 KB clipboard answer", {"a" + E + "]52;c;" + base64 + "\a" + "b"}},
      {"a megabyte of OSC", {"a" + E + "]" + std::string(1 << 20, 'x') + E + "\\" + "b"}},
      {"a colour sequence inside a title", {"a" + E + "]0;abc" + E + "[31m def\a" + "b"}},
      {"a title inside a title", {"a" + E + "]0;a" + E + "]0;b\a" + "c\a" + "b"}},
      {"an OSC never ended", {"a" + E + "]11;rgb:0000/0000/0000", "b"}, 2500},
      {"attributes answered unasked, in two pieces", {"a" + E + "[?62;", "22c" + std::string("b")}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Term term;
    EXPECT_EQ(first_row_after(term, c.pieces, c.gap_ms), "ab" + std::string(38, ' '));
    EXPECT_EQ(term.bells(), 0);
    term.send("\x03");
    EXPECT_EQ(term.wait_exit(), 255);
  }
}

// Late answers at a question of the dialogue leave the answer as typed.
TEST_F(KeyTiming, LateAnswersAtAQuestion) {
  t.answer_queries(false);
  ASSERT_TRUE(t.spawn({MSGMAKER_BIN}, dir));
  ASSERT_TRUE(t.wait_for([&] { return harness::MsgmakerSession::editor_ready(t); }, 8000)) << t.screen_dump();
  keys("ab");
  t.key(VTERM_KEY_FUNCTION(10));
  ASSERT_TRUE(wait_screen("Number of lines to write: ")) << t.screen_dump();
  keys("1");
  keys(E + "[1;1R");
  keys("2" + E + "[1;2R");
  keys(E + "[1;6R\r");
  ASSERT_TRUE(wait_screen("Signature string: ")) << t.screen_dump();
  keys("si\r");
  ASSERT_TRUE(wait_screen("Filename to exec: ")) << t.screen_dump();
  keys("run\r");
  EXPECT_EQ(t.wait_exit(), 0) << t.screen_dump();
  // Twelve rows: "ab" and eleven blank ones, the last of them trimmed away.
  EXPECT_EQ(read_file("vorntal2.dat"), header("si", "RUN", 440) + "ab" + std::string(438, ' '));
}

}  // namespace
