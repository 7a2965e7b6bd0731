// Times the built programs in an 80x25 pseudo-terminal whose screen is kept
// by libvterm: msgmaker's start-up to its first complete screen, the frame
// of each editing key, its peak memory and the CPU of a whole editing job,
// and exectest's start-up to its key prompt. Every figure is taken over
// repeated rounds and given as median, p10/p90 and min/max; a table goes to
// standard output and everything measured to a JSON file.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/common/data_file.h"
#include "tests/common/session.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Options {
  int rounds = 10;          // whole editing jobs
  int startup_rounds = 30;  // start-ups alone, back to back
  int quiet_ms = 30;        // output quiet this long ends a key's frame
  std::string json = "build/bench.json";
  std::string msgmaker = MSGMAKER_BIN;
  std::string exectest = EXECTEST_BIN;
};

// The samples of one figure.
struct Series {
  std::vector<double> v;

  double at(double q) const {  // linear between the closest ranks
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    if (s.empty()) return NAN;
    const double pos = q * static_cast<double>(s.size() - 1);
    const auto lo = static_cast<std::size_t>(pos);
    const std::size_t hi = std::min(lo + 1, s.size() - 1);
    return s[lo] + (s[hi] - s[lo]) * (pos - static_cast<double>(lo));
  }
};

// Figures in the order they were first measured: time and bytes by name.
struct Results {
  std::vector<std::string> order;
  std::map<std::string, Series> ms, bytes, kb;
  int beeped = 0;  // measured keys that sounded a bell: none should

  void touch(const std::string& name) {
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  }
  void add(const std::string& name, double ms_v, double bytes_v) {
    touch(name);
    ms[name].v.push_back(ms_v);
    bytes[name].v.push_back(bytes_v);
  }
};

Results g_results;

// Ends a round that went wrong: the figures would be false.
[[noreturn]] void fail(const std::string& what, const harness::Term& t) {
  std::fprintf(stderr, "msgmaker_bench: %s\n%s\n", what.c_str(), t.screen_dump().c_str());
  std::exit(1);
}

// Sends a key and follows its output until it has been quiet for
// quiet_ms: the time to the last byte and the bytes that came.
void measure(harness::Term& t, const Options& o, const std::string& name, const std::function<void()>& send) {
  const std::size_t before = t.bytes_received();
  const int bells = t.bells();
  std::size_t seen = before;
  const Clock::time_point sent = Clock::now();
  Clock::time_point last = sent;
  send();
  t.wait_for([&] {
    const Clock::time_point now = Clock::now();
    if (t.bytes_received() != seen) {
      seen = t.bytes_received();
      last = now;
    }
    return ms_between(last, now) >= o.quiet_ms;
  }, 10000);
  if (seen == before) fail(name + ": the key drew nothing", t);
  if (t.bells() != bells) ++g_results.beeped;
  g_results.add(name, ms_between(sent, last), static_cast<double>(seen - before));
}

void measure_bytes(harness::Term& t, const Options& o, const std::string& name, const std::string& bytes) {
  measure(t, o, name, [&] { t.send(bytes); });
}
void measure_key(harness::Term& t, const Options& o, const std::string& name, int key, int mods = VTERM_MOD_NONE) {
  measure(t, o, name, [&] { t.key(key, mods); });
}

// An unmeasured key, and its output let through.
void press(harness::Term& t, int key, int mods = VTERM_MOD_NONE) {
  t.key(key, mods);
  t.settle(20);
}

// A data file of 20 lines of text, so that F5 fills the whole window.
std::string twenty_lines() {
  std::string text;
  for (int line = 0; line < 20; ++line) {
    std::string l = "Line " + std::to_string(line + 1) + " of the message, kept for";
    l.resize(32, '.');
    text += l + std::string(8, ' ');
  }
  return data_file("", "", text);
}

// Starts msgmaker in the session's fresh directory, beside the data file,
// and records the time and bytes to its first complete screen.
void start_editor(harness::MsgmakerSession& s, const Options& o, const std::string& name,
                  const std::vector<std::string>& env = {}) {
  harness::Term& t = s.t;
  s.write_file("vorntal2.dat", twenty_lines());
  const Clock::time_point t0 = Clock::now();
  if (!t.spawn({o.msgmaker}, s.dir, env)) fail("cannot start " + o.msgmaker, t);
  Clock::time_point done{};
  if (!t.wait_for([&] {
        if (!harness::MsgmakerSession::editor_ready(t)) return false;
        done = Clock::now();
        return true;
      }, 10000)) {
    fail("no first screen", t);
  }
  g_results.add(name, ms_between(t0, done), static_cast<double>(t.bytes_received()));
  t.settle(o.quiet_ms);
}

// F10, no lines to write, and the exit.
void leave_editor(harness::MsgmakerSession& s) {
  if (!s.answer("0", "", "")) fail("no save dialogue", s.t);
  if (s.t.wait_exit() != 0) fail("msgmaker did not end with status 0", s.t);
}

double children_cpu_ms() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  auto ms = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3; };
  return ms(ru.ru_utime) + ms(ru.ru_stime);
}

long peak_rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// One whole editing job: start-up, typing, the editing keys, the line
// operations on a full window, F5, and the exit.
void editing_job(const Options& o) {
  const double cpu0 = children_cpu_ms();
  {
    harness::MsgmakerSession s;
    harness::Term& t = s.t;
    start_editor(s, o, "start-up (in the job)");
    // Rows 1 and 2 typed: 39 characters, then one in column 40 that wraps.
    for (int row = 0; row < 2; ++row) {
      for (int i = 0; i < 39; ++i) measure_bytes(t, o, "type a character", std::string(1, static_cast<char>('a' + (i + row) % 26)));
      measure_bytes(t, o, "type at column 40", "!");
    }
    for (int i = 0; i < 3; ++i) measure_key(t, o, "Enter", VTERM_KEY_ENTER);  // to (1, 6)
    for (int i = 0; i < 3; ++i) {
      t.send("\x1b");
      t.settle(100);  // longer than the wait that tells a lone ESC
      measure_bytes(t, o, "ESC then a code", std::string(1, static_cast<char>(1 + i)));
    }
    for (int i = 0; i < 3; ++i) measure_key(t, o, "Backspace", VTERM_KEY_BACKSPACE);  // back to (1, 6)

    measure_key(t, o, "F5 (20 lines into a blank window)", VTERM_KEY_FUNCTION(5));
    for (int i = 0; i < 3; ++i) measure_key(t, o, "Del", VTERM_KEY_DEL);
    for (int i = 0; i < 3; ++i) measure_key(t, o, "Ins", VTERM_KEY_INS);
    for (int i = 0; i < 9; ++i) press(t, VTERM_KEY_RIGHT);
    for (int i = 0; i < 3; ++i) {
      measure_key(t, o, "Ctrl+End", VTERM_KEY_END, VTERM_MOD_CTRL);
      press(t, VTERM_KEY_DOWN);
    }
    measure_key(t, o, "F5 (the message back after an edit)", VTERM_KEY_FUNCTION(5));
    for (int i = 0; i < 3; ++i) {
      measure_key(t, o, "F1 (full window)", VTERM_KEY_FUNCTION(1));
      press(t, VTERM_KEY_DOWN);
    }
    for (int i = 0; i < 3; ++i) {
      measure_key(t, o, "F5 (the message back after an edit)", VTERM_KEY_FUNCTION(5));
      measure_key(t, o, "F7 (full window)", VTERM_KEY_FUNCTION(7));
    }
    for (int i = 0; i < 3; ++i) {
      measure_key(t, o, "F5 (the message back after an edit)", VTERM_KEY_FUNCTION(5));
      measure_key(t, o, "F8 (full window)", VTERM_KEY_FUNCTION(8));
    }
    g_results.touch("peak RSS");
    g_results.kb["peak RSS"].v.push_back(static_cast<double>(peak_rss_kb(t.pid())));
    leave_editor(s);
  }
  g_results.touch("CPU, whole job");
  g_results.ms["CPU, whole job"].v.push_back(children_cpu_ms() - cpu0);
}

void startup_alone(const Options& o) {
  harness::MsgmakerSession s;
  start_editor(s, o, "start-up");
  leave_editor(s);
}

// exectest with two parameters, to its key prompt, and the key.
void exectest_alone(const Options& o) {
  harness::MsgmakerSession s;
  harness::Term& t = s.t;
  const Clock::time_point t0 = Clock::now();
  if (!t.spawn({o.exectest, "one", "two"}, s.dir)) fail("cannot start " + o.exectest, t);
  Clock::time_point done{};
  if (!t.wait_for([&] {
        if (s.find_row("Waiting for a keystroke....") == 0) return false;
        done = Clock::now();
        return true;
      }, 10000)) {
    fail("exectest showed no prompt", t);
  }
  g_results.add("exectest start-up", ms_between(t0, done), static_cast<double>(t.bytes_received()));
  t.settle(o.quiet_ms);
  t.send("x");
  if (t.wait_exit() != 0) fail("exectest did not end with status 0", t);
}

std::string num(double v, int decimals) {
  if (std::isnan(v)) return "-";
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

void print_table(const Options& o) {
  std::printf("msgmaker bench: %d editing jobs, %d start-ups alone; a key's frame ends after %d ms of quiet\n\n",
              o.rounds, o.startup_rounds, o.quiet_ms);
  std::printf("| figure | n | median | p10 | p90 | min | max | bytes: median (min-max) |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const std::string& name : g_results.order) {
    const bool is_kb = g_results.kb.count(name) != 0;
    const Series& s = is_kb ? g_results.kb.at(name) : g_results.ms.at(name);
    const int d = is_kb ? 0 : 3;
    std::string bytes = "-";
    if (g_results.bytes.count(name)) {
      const Series& b = g_results.bytes.at(name);
      bytes = num(b.at(0.5), 0) + " (" + num(b.at(0), 0) + "-" + num(b.at(1), 0) + ")";
    }
    std::printf("| %s (%s) | %zu | %s | %s | %s | %s | %s | %s |\n", name.c_str(), is_kb ? "KB" : "ms", s.v.size(),
                num(s.at(0.5), d).c_str(), num(s.at(0.1), d).c_str(), num(s.at(0.9), d).c_str(),
                num(s.at(0), d).c_str(), num(s.at(1), d).c_str(), bytes.c_str());
  }
  std::printf("\nmeasured keys that beeped: %d\n", g_results.beeped);
}

void json_series(std::FILE* f, const Series& s) {
  std::fprintf(f, "{\"n\": %zu, \"median\": %s, \"p10\": %s, \"p90\": %s, \"min\": %s, \"max\": %s, \"samples\": [",
               s.v.size(), num(s.at(0.5), 4).c_str(), num(s.at(0.1), 4).c_str(), num(s.at(0.9), 4).c_str(),
               num(s.at(0), 4).c_str(), num(s.at(1), 4).c_str());
  for (std::size_t i = 0; i < s.v.size(); ++i) std::fprintf(f, "%s%s", i ? ", " : "", num(s.v[i], 4).c_str());
  std::fprintf(f, "]}");
}

bool write_json(const Options& o) {
  std::FILE* f = std::fopen(o.json.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "{\n  \"rounds\": %d,\n  \"startup_rounds\": %d,\n  \"quiet_ms\": %d,\n  \"beeped\": %d,\n  \"figures\": {",
               o.rounds, o.startup_rounds, o.quiet_ms, g_results.beeped);
  bool first = true;
  for (const std::string& name : g_results.order) {
    std::fprintf(f, "%s\n    \"%s\": {", first ? "" : ",", name.c_str());
    first = false;
    if (g_results.kb.count(name)) {
      std::fprintf(f, "\"kb\": ");
      json_series(f, g_results.kb.at(name));
    } else {
      std::fprintf(f, "\"ms\": ");
      json_series(f, g_results.ms.at(name));
    }
    if (g_results.bytes.count(name)) {
      std::fprintf(f, ", \"bytes\": ");
      json_series(f, g_results.bytes.at(name));
    }
    std::fprintf(f, "}");
  }
  std::fprintf(f, "\n  }\n}\n");
  return std::fclose(f) == 0;
}

// The three ways the colours go, each from its own start-up: the first
// frame's bytes (the probe's questions included) and a row of typing.
void colour_ways(const Options& o) {
  const struct {
    const char* name;
    const char* env;
  } ways[] = {{"16 colours", "TERM=xterm"}, {"256-colour cube", "TERM=xterm-256color"},
              {"24-bit", "COLORTERM=truecolor"}};
  for (const auto& w : ways) {
    harness::MsgmakerSession s;
    start_editor(s, o, std::string("first frame, ") + w.name, {w.env});
    for (int i = 0; i < 39; ++i)
      measure_bytes(s.t, o, std::string("type a character, ") + w.name, std::string(1, static_cast<char>('a' + i % 26)));
    leave_editor(s);
  }
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: msgmaker_bench [-n ROUNDS] [-s STARTUP_ROUNDS] [-q QUIET_MS] [--json FILE]\n"
               "                      [--msgmaker PATH] [--exectest PATH]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) usage();
    const char* v = argv[++i];
    if (a == "-n") {
      o.rounds = std::atoi(v);
    } else if (a == "-s") {
      o.startup_rounds = std::atoi(v);
    } else if (a == "-q") {
      o.quiet_ms = std::max(1, std::atoi(v));
    } else if (a == "--json") {
      o.json = v;
    } else if (a == "--msgmaker") {
      o.msgmaker = v;
    } else if (a == "--exectest") {
      o.exectest = v;
    } else {
      usage();
    }
  }
  // Start-ups back to back first, each one alone, then exectest, then the
  // editing jobs.
  for (int i = 0; i < o.startup_rounds; ++i) startup_alone(o);
  for (int i = 0; i < o.startup_rounds; ++i) exectest_alone(o);
  for (int i = 0; i < o.rounds; ++i) {
    editing_job(o);
    colour_ways(o);
    std::fprintf(stderr, "job %d of %d done\n", i + 1, o.rounds);
  }
  print_table(o);
  if (!write_json(o)) {
    std::fprintf(stderr, "msgmaker_bench: cannot write %s\n", o.json.c_str());
    return 1;
  }
  std::printf("figures written to %s\n", o.json.c_str());
  return g_results.beeped == 0 ? 0 : 1;
}
