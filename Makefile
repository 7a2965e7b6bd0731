# Entry points for people and CI. Everything lands in build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench deps clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/bin/msgmaker

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The programs timed in a pseudo-terminal: a table here, all figures in
# $(BUILD_DIR)/bench.json; the micro-benchmarks too where Google Benchmark
# is installed. BENCH_ARGS passes options, e.g. BENCH_ARGS="-n 20 -s 40".
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target msgmaker_bench
	./$(BUILD_DIR)/bin/msgmaker_bench --json $(BUILD_DIR)/bench.json $(BENCH_ARGS)
	@if cmake --build $(BUILD_DIR) -j $(JOBS) --target micro_bench >/dev/null 2>&1; then \
	  ./$(BUILD_DIR)/bin/micro_bench; fi

clean:
	rm -rf $(BUILD_DIR)
