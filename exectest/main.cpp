// exectest: reports the free memory and the command-line parameters on
// standard output, waits for one keystroke and ends.

#include <cstdlib>
#include <initializer_list>

#include "console/pc/backend.h"
#include "exectest/exectest.h"

namespace {

constexpr std::string_view kEnd = "\r\n";

exectest::Output out;

[[noreturn]] void fail(int code, const void* site) {
  exectest::TextBuf buf;
  const std::string_view line = exectest::error_line(code, exectest::image_offset(site), buf);
  if (exectest::write_whole(exectest::os_write, 1, line.data(), line.size()) != 0)
    exectest::write_whole(exectest::os_write, 2, line.data(), line.size());
  std::_Exit(code);
}

// One output statement, its result tested at its end. Kept out of line so
// that its return address marks the statement in the caller.
[[gnu::noinline]] void say(std::initializer_list<std::string_view> parts) {
  const void* site = __builtin_return_address(0);
  for (std::string_view p : parts)
    if (const int err = exectest::out_put(out, p)) fail(err, site);
  if (const int err = exectest::out_end_statement(out)) fail(err, site);
}

// The end of the run: the last block goes out.
[[gnu::noinline]] void finish() {
  const void* site = __builtin_return_address(0);
  if (const int err = exectest::out_flush(out)) fail(err, site);
}

}  // namespace

int main(int argc, char** argv) {
  // Measured first, before the parameters take any memory.
  const uint32_t free_bytes = exectest::free_memory_figure(exectest::measure_memory());

  out.per_statement = exectest::prepare_stdout();
  exectest::catch_break();

  const std::string text = exectest::command_text(argc, argv);
  const std::vector<std::string_view> params = exectest::split_params(text);
  textutil::DecimalBuf num;

  say({"This is the first line of a test executable...", kEnd});
  say({kEnd});
  say({"Amount of free memory is ", textutil::decimal(free_bytes, 0, num), " bytes.", kEnd});
  say({kEnd});
  say({"Number of command line parameters = ", textutil::decimal(params.size(), 0, num), kEnd});
  for (std::size_t i = 0; i < params.size(); ++i)
    say({"\tParam ", textutil::decimal(i + 1, 2, num), ": ", params[i], kEnd});
  say({kEnd});
  say({"Waiting for a keystroke...."});
  con::wait_keystroke();
  say({"Got one!", kEnd});
  say({kEnd});
  say({"Below is the last line of this test (what movie is it from?).", kEnd});
  say({"End of line.", kEnd});
  finish();
  con::closing_wait();
  return 0;
}
