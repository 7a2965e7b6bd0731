// Runs the built exectest as a child: with its output on a pipe, in a file
// or on a failing device, or on a pseudo-terminal that is its controlling
// terminal.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace extest {

struct Result {
  int exit_code = -1;  // -1 when it did not exit
  int signal = 0;      // the signal that ended it
  bool timed_out = false;
  std::string out;  // what reached standard output (the file's contents for a file)
  std::string err;
};

enum class Sink { pipe, file, dev_full, closed_pipe };

struct Launch {
  std::vector<std::string> args;
  Sink sink = Sink::pipe;
  rlim_t file_size = RLIM_INFINITY;
  rlim_t address_space = RLIM_INFINITY;
};

// Without a controlling terminal (a session of its own), standard input
// from /dev/null.
Result run(const Launch& launch);

// The report of a run without a break, as it must read byte for byte.
std::string report(std::string_view memory, const std::vector<std::string>& params);

std::string slurp(const std::string& path);

// The figure of the "Amount of free memory" line; empty when there is none.
std::string memory_figure(std::string_view out);

// A pseudo-terminal whose slave end stays open here too, so its modes and
// its input queue can be looked at after the child is gone.
class Pty {
 public:
  // The kernel's default modes, less the NL to CR-NL output mapping so the
  // output arrives as written; echo as asked.
  explicit Pty(bool echo = true);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void type(std::string_view keys);
  // Starts exectest on the terminal; stdin_file, when given, becomes its
  // standard input instead.
  void start(const std::vector<std::string>& args, const char* stdin_file = nullptr);
  // Starts exectest as the foreground job of a minimal shell, so that a
  // stop signal really stops it; the shell ends with the job's status.
  void start_as_job();
  bool read_until(std::string_view text);
  // Until the terminal is in raw mode (or back out of it).
  bool wait_raw(bool raw = true);
  // Output read on until the child ends.
  Result wait_exit();
  bool wait_job_stopped();
  // Whether the child ended within ms; it is not reaped.
  bool exited_within(int ms);
  termios modes() const;
  // What is left in the terminal's input queue, complete line or not.
  std::string leftover();

  pid_t pid() const { return pid_; }
  pid_t job_pid() const { return job_; }
  const std::string& output() const { return output_; }

 private:
  void drain();
  bool job_stopped() const;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  pid_t job_ = -1;
  std::string output_;
};

bool same_modes(const termios& a, const termios& b);

}  // namespace extest
