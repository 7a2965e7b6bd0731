# Entry points for people and CI. The normal build lands in build/, the
# sanitizer build in build-asan/, the fuzz targets in build-fuzz/, the
# build with clang and libc++ in build-libcxx/, the Windows programs
# (cross-built with mingw-w64) in build-windows/, the Debian package in
# build-deb/.
BUILD_DIR ?= build
WIN_DIR ?= build-windows
DEB_DIR ?= build-deb
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
LIBCXX_DIR ?= build-libcxx
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install PREFIX=/usr DESTDIR=/tmp/stage: the programs go to
# $(DESTDIR)$(PREFIX)/bin, their manual pages to .../share/man/man1.
PREFIX ?= /usr/local
DESTDIR ?=

# Seconds each fuzz target runs: FUZZ_SECONDS for `make fuzz`, the short
# CHECK_FUZZ_SECONDS for the run in `make test`.
FUZZ_SECONDS ?= 60
CHECK_FUZZ_SECONDS ?= 20
FUZZ_TARGETS = keydecode_fuzz message_file_fuzz console_input_fuzz msgtool_import_fuzz
# Compiler warnings are errors in every build folder here, so that one
# target after another rebuilds nothing (make WERROR=OFF to only see them;
# the Debian package, built with the distribution's flags, only shows them).
WERROR ?= ON
CONFIGURE = cmake -S . -DVORNTAL_WERROR=$(WERROR)

.PHONY: all build run check test stages bench deps check-deps build-deps install uninstall deb screenshot clean sanitize libcxx fuzz-build fuzz fuzz-check \
  windows windows-test

all: build

# One target at a time, even under make -jN: several of them build and test
# in the same folder (check, stages and windows-test all use build/), and
# each already builds with $(JOBS) jobs and runs its tests in parallel.
.NOTPARALLEL:

deps:
	@bash scripts/install-deps.sh

check-deps:
	@bash scripts/install-deps.sh --check

build-deps:
	@bash scripts/install-deps.sh --build-only

# A fresh machine gets cmake and the compiler first (plain make, make run).
$(BUILD_DIR)/CMakeCache.txt: | build-deps
	$(CONFIGURE) -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD_DIR)/CMakeCache.txt
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# In a folder of the build, where F10 leaves vorntal2.dat, not in the
# checkout.
run: build
	mkdir -p $(BUILD_DIR)/run
	cd $(BUILD_DIR)/run && ../bin/msgmaker

# The edit-compile-test loop: the build and its unit, end-to-end and
# exectest tests. Configured again after check-deps: a build folder first
# set up without the test packages (make run on a fresh machine) then finds
# them.
check: check-deps
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE stage

# The tests of the normal build that make check leaves out, labelled
# "stage": the real terminals under Xvfb, the install, the Debian package.
stages: deps
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L stage

# Everything: the check and the stages, then the Windows build under wine
# and the libc++, sanitizer and fuzz stages, one after another. The Linux
# console session of the stages runs only with VORNTAL_LINUX_CONSOLE=1 (it
# takes /dev/tty1 over; CI sets it).
test:
	$(MAKE) check stages windows-test libcxx sanitize fuzz-check

# Built as a BSD or macOS user builds it: clang with libc++. The programs
# and the unit and process tests, which then run.
$(LIBCXX_DIR)/CMakeCache.txt:
	$(CONFIGURE) -B $(LIBCXX_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORNTAL_LIBCXX=ON

libcxx: deps $(LIBCXX_DIR)/CMakeCache.txt
	$(CONFIGURE) -B $(LIBCXX_DIR)
	cmake --build $(LIBCXX_DIR) -j $(JOBS) --target msgmaker exectest msgtool unit_tests process_tests
	./$(LIBCXX_DIR)/bin/unit_tests --gtest_brief=1
	./$(LIBCXX_DIR)/bin/process_tests --gtest_brief=1

# The whole suite again, programs and tests built with ASan and UBSan. By
# clang, whose UBSan shares ASan's runtime and so its report file.
$(ASAN_DIR)/CMakeCache.txt:
	$(CONFIGURE) -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORNTAL_SANITIZE=ON

sanitize: deps $(ASAN_DIR)/CMakeCache.txt
	$(CONFIGURE) -B $(ASAN_DIR)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	bash scripts/sanitized-ctest.sh $(ASAN_DIR) $(JOBS)

$(FUZZ_DIR)/CMakeCache.txt:
	$(CONFIGURE) -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVORNTAL_TESTS=OFF -DVORNTAL_FUZZ=ON

fuzz-build: deps $(FUZZ_DIR)/CMakeCache.txt
	$(CONFIGURE) -B $(FUZZ_DIR)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	bash scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-check: fuzz-build
	bash scripts/run-fuzz.sh $(FUZZ_DIR) $(CHECK_FUZZ_SECONDS) $(FUZZ_TARGETS)

# msgmaker.exe, exectest.exe and msgtool.exe for 64-bit Windows, static, in
# $(WIN_DIR)/bin.
windows:
	@bash scripts/install-deps.sh --build-only windows
	$(CONFIGURE) -B $(WIN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WIN_DIR) -j $(JOBS) --target msgmaker exectest msgtool

# The Windows build's tests under wine: its unit tests through ctest, then
# the programs in the pty harness of the normal build, then msgmaker.exe in
# wine's own console window under Xvfb with real keys, clicks and a paste
# (skipped with a line where no X server starts).
windows-test: deps windows
	cmake --build $(WIN_DIR) -j $(JOBS)
	cd $(WIN_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target wine_e2e_tests wine_console_stage
	scripts/wine-run $(CURDIR)/$(WIN_DIR)/wineprefix
	WINEPREFIX=$(CURDIR)/$(WIN_DIR)/wineprefix VORNTAL_WINDOWS_BIN=$(CURDIR)/$(WIN_DIR)/bin \
	  ./$(BUILD_DIR)/bin/wine_e2e_tests
	./$(BUILD_DIR)/bin/wine_console_stage $(WIN_DIR)/bin/msgmaker.exe $(WIN_DIR)/wineprefix \
	  $(BUILD_DIR)/tests/realterm/out; status=$$?; [ $$status -eq 0 ] || [ $$status -eq 77 ]

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# Removes what the last install from this build folder put in place, as
# listed in CMake's install manifest; give the same DESTDIR as then.
uninstall:
	@manifest="$(BUILD_DIR)/install_manifest.txt"; \
	if [ ! -f "$$manifest" ]; then \
	  echo "uninstall: $$manifest is missing: nothing was installed from $(BUILD_DIR)" >&2; \
	  exit 1; \
	fi; \
	status=0; \
	while IFS= read -r f || [ -n "$$f" ]; do \
	  case "$$f" in \
	    "") continue ;; \
	    /*) ;; \
	    *) echo "uninstall: skipping '$$f': not an absolute path" >&2; continue ;; \
	  esac; \
	  if [ -e "$(DESTDIR)$$f" ] || [ -L "$(DESTDIR)$$f" ]; then \
	    echo "-- Removing: $(DESTDIR)$$f"; \
	    rm -f -- "$(DESTDIR)$$f" || status=1; \
	  else \
	    echo "-- Not there: $(DESTDIR)$$f"; \
	  fi; \
	done < "$$manifest"; \
	exit $$status

# The Debian package, built from a copy of the tree: the .deb lands in
# $(DEB_DIR)/ with its .changes and .buildinfo.
deb:
	@bash scripts/install-deps.sh --build-only deb
	bash scripts/build-deb.sh "$(DEB_DIR)" $(JOBS)

# Redraws docs/msgmaker.png, the README's picture, from a real run.
screenshot:
	BUILD_DIR="$(BUILD_DIR)" bash scripts/screenshot

# The programs timed in a pseudo-terminal: a table here, all figures in
# $(BUILD_DIR)/bench.json; the micro-benchmarks too where Google Benchmark
# is installed. BENCH_ARGS passes options, e.g. BENCH_ARGS="-n 20 -s 40".
bench: check-deps
	$(CONFIGURE) -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target msgmaker_bench
	./$(BUILD_DIR)/bin/msgmaker_bench --json $(BUILD_DIR)/bench.json $(BENCH_ARGS)
	@if cmake --build $(BUILD_DIR) -j $(JOBS) --target micro_bench >/dev/null 2>&1; then \
	  ./$(BUILD_DIR)/bin/micro_bench; fi

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR) $(LIBCXX_DIR) $(DEB_DIR) $(WIN_DIR)
