// Sanitizer settings built into every program and test of the sanitizer
// build. Any report aborts the process and lands in a file of
// SANITIZER_LOG_DIR, which the test run checks; ASAN_OPTIONS and
// UBSAN_OPTIONS still override them.

#ifndef SANITIZER_LOG_DIR
#error "SANITIZER_LOG_DIR must name the folder for reports"
#endif

#define VORNTAL_COMMON_OPTIONS \
  "halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_exe_name=1:log_path=" SANITIZER_LOG_DIR "/report"

extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return VORNTAL_COMMON_OPTIONS ":detect_leaks=1:detect_stack_use_after_return=1"
                                ":strict_string_checks=1:check_initialization_order=1"
                                ":strict_init_order=1";
}

extern "C" __attribute__((used, visibility("default"))) const char* __ubsan_default_options() { return VORNTAL_COMMON_OPTIONS; }
