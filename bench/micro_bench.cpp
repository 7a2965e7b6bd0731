// Micro-benchmarks of the two hot pure parts of the console: the frame
// encoder (a typed character, a window row changed, a whole new screen)
// and the key decoder (typed text and escape sequences).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "console/vt/frame.h"
#include "console/vt/keydecode.h"
#include "msgmaker/editor.h"

namespace {

using con::kScreenBytes;
using mm::kWinLeft;
using mm::kWinRight;
using mm::kWinTop;

struct Screen {
  uint8_t b[kScreenBytes];
  Screen() {
    for (int i = 0; i < kScreenBytes; i += con::kCellBytes) {
      b[i] = static_cast<uint8_t>(i / con::kCellBytes % 256);
      b[i + 1] = static_cast<uint8_t>(i / con::kRowBytes % 2 ? 0x1C : 0x07);
    }
  }
  uint8_t* at(int col, int row) { return b + con::cell_offset(col, row); }
};

// A screen, the terminal's mirror of it and the buffer a frame goes to.
struct Encoder {
  Screen s;
  std::unique_ptr<con::Mirror> m = std::make_unique<con::Mirror>();
  std::unique_ptr<con::OutBuf> out = std::make_unique<con::OutBuf>();
  void frame(int cursor_col, int cursor_row) {
    out->clear();
    con::frame_encode(*m, s.b, cursor_col, cursor_row, *out);
    benchmark::DoNotOptimize(out->len);
  }
};

void BM_FrameTypedCharacter(benchmark::State& state) {
  Encoder e;
  e.frame(kWinLeft, kWinTop);
  int col = kWinLeft;
  for (auto _ : state) {
    *e.s.at(col, kWinTop) ^= 1;
    e.frame(col + 1, kWinTop);
    col = col == kWinRight ? kWinLeft : col + 1;
  }
}
BENCHMARK(BM_FrameTypedCharacter);

void BM_FrameWindowRowShifted(benchmark::State& state) {
  Encoder e;
  e.frame(kWinLeft, kWinTop);
  for (auto _ : state) {
    // The row turned by one cell, as a deleted character shifts it.
    uint8_t first[con::kCellBytes];
    std::memcpy(first, e.s.at(kWinLeft, kWinTop), con::kCellBytes);
    std::memmove(e.s.at(kWinLeft, kWinTop), e.s.at(kWinLeft + 1, kWinTop), (mm::kWinWidth - 1) * con::kCellBytes);
    std::memcpy(e.s.at(kWinRight, kWinTop), first, con::kCellBytes);
    e.frame(kWinLeft, kWinTop);
  }
}
BENCHMARK(BM_FrameWindowRowShifted);

void BM_FrameWholeScreen(benchmark::State& state) {
  Encoder e;
  for (auto _ : state) {
    e.m->valid = false;
    e.frame(1, 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_FrameWholeScreen);

void decode(benchmark::State& state, const std::string& input) {
  con::KeyDecoder d;
  con::KeyEvent got[2];
  int keys = 0;
  for (auto _ : state) {
    for (char c : input) keys += con::decoder_feed_keys(d, static_cast<uint8_t>(c), got);
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_DecodeTypedText(benchmark::State& state) { decode(state, "The quick brown fox jumps over the lazy dog"); }
BENCHMARK(BM_DecodeTypedText);

void BM_DecodeEditingKeys(benchmark::State& state) {
  decode(state, "\x1bOP\x1b[15~\x1b[18~\x1b[19~\x1b[3~\x1b[2~\x1b[1;5F\x1bOH\x1bOF\x1b[A\x1b[B\x1b[C\x1b[D");
}
BENCHMARK(BM_DecodeEditingKeys);

}  // namespace

BENCHMARK_MAIN();
