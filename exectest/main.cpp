// exectest: reports the free memory and the command-line parameters on
// standard output, waits for one keystroke and ends.

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/keystroke.h"
#include "exectest/freemem.h"
#include "exectest/output.h"
#include "exectest/report.h"
#include "textutil/decimal.h"

namespace {

constexpr std::string_view kEnd = "\r\n";

exectest::Output out;

void on_break(int) { _exit(255); }

struct ImageSearch {
  uintptr_t addr;
  uintptr_t base;
  bool found;
};

int find_image(dl_phdr_info* info, std::size_t, void* data) {
  auto& s = *static_cast<ImageSearch*>(data);
  uintptr_t lowest = UINTPTR_MAX;
  bool inside = false;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (start < lowest) lowest = start;
    if (s.addr >= start && s.addr - start < ph.p_memsz) inside = true;
  }
  if (!inside) return 0;
  s.base = lowest;
  s.found = true;
  return 1;
}

// A code address as an offset from the first loaded byte of its image, so
// the same statement gives the same location wherever the image was loaded.
uint32_t image_offset(const void* addr) {
  ImageSearch s{reinterpret_cast<uintptr_t>(addr), 0, false};
  dl_iterate_phdr(find_image, &s);
  return static_cast<uint32_t>(s.addr - s.base);
}

[[noreturn]] void fail(int code, const void* site) {
  exectest::TextBuf buf;
  const std::string_view line = exectest::error_line(code, image_offset(site), buf);
  if (exectest::write_whole(nullptr, 1, line.data(), line.size()) != 0)
    exectest::write_whole(nullptr, 2, line.data(), line.size());
  _exit(code);
}

// One output statement, its result tested at its end. Kept out of line so
// that its return address marks the statement in the caller.
[[gnu::noinline]] void say(std::initializer_list<std::string_view> parts) {
  const void* site = __builtin_return_address(0);
  int err = 0;
  for (std::string_view p : parts) {
    err = exectest::out_put(out, p);
    if (err) break;
  }
  if (!err) err = exectest::out_end_statement(out);
  if (err) fail(err, site);
}

// The end of the run: the last block goes out.
[[gnu::noinline]] void finish() {
  const void* site = __builtin_return_address(0);
  if (const int err = exectest::out_flush(out)) fail(err, site);
}

void catch_break() {
  struct sigaction sa{};
  sigaction(SIGINT, nullptr, &sa);
  if (sa.sa_handler == SIG_IGN) return;  // started with breaks off
  sa = {};
  sa.sa_handler = on_break;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Measured first, before the parameters take any memory.
  const uint32_t free_bytes = exectest::free_memory_figure(exectest::measure_memory());

  signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write error, not a death
  catch_break();

  struct stat st{};
  out.per_statement = fstat(1, &st) == 0 && S_ISCHR(st.st_mode);

  const std::string text = exectest::join_args(argc, argv);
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
  return 0;
}
