#include "console/unix/probe_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/unix/signals.h"

namespace con {
namespace {

constexpr int kProbeWaitMs = 200;  // a terminal that does not answer questions

// Reads until the reports and the attributes answer have come or the wait
// has passed; the attributes answer gets a short time after the reports.
void wait_answers(int fd, AnswerReader& r, TypedAhead& typed) {
  long deadline = clock_ms() + kProbeWaitMs;
  bool reports_in = false;
  while (!answers_complete(r) || r.decoder.attributes_due > 0) {
    if (answers_complete(r) && !reports_in) {
      reports_in = true;
      deadline = std::min(deadline, clock_ms() + kAttributesLagMs);
    }
    const Ready ready = tty_wait(fd, POLLIN, deadline);
    if (ready == Ready::kSignal) continue;  // acted on once the questions are over
    if (ready != Ready::kFd) break;
    uint8_t chunk[512];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n; ++at) answers_feed(r, chunk[at], typed);
  }
  answers_end(r, typed);
  answers_no_attributes(r);
}

}  // namespace

TerminalTraits probe_terminal(int fd, int term_cols, OutBuf& out, void (*send)(OutBuf&), TypedAhead& typed) {
  TerminalTraits traits;
  AnswerReader r;
  // Sends a round's questions, the attributes request last, and reads the answers.
  const auto round_trip = [&](int reports) {
    out.put(kAttributesQuery);
    answers_expect(r, reports);
    send(out);
    traits.asked_ms = clock_ms();
    wait_answers(fd, r, typed);
  };
  round_trip(probe_first(out));
  const bool answered = r.got >= 2;
  traits.utf8 = !answered || probe_utf8(r.cols);
  traits.rep = probe_rep(r.cols, r.got);
  traits.rep_wide = probe_rep_wide(r.cols, r.got);
  if (answered && traits.utf8) {
    // One round trip, and a second only for runs with a wide glyph in them.
    WidthProbe widths;
    probe_widths_start(widths, term_cols);
    do {
      round_trip(probe_widths_put(widths, out));
    } while (probe_widths_answered(widths, r.cols, r.got, traits.limits));
    for (bool w : traits.limits.wide) traits.wide = traits.wide || w;
  }
  traits.kitty = r.kitty;  // its flags may come in any round trip
  traits.reports_due = r.decoder.reports_due;  // they may still come, late
  traits.attributes_due = r.decoder.attributes_due;
  return traits;
}

}  // namespace con
