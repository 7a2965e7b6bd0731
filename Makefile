# Entry points for people and CI. Everything lands in build/.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install PREFIX=/usr DESTDIR=/tmp/stage: the programs go to
# $(DESTDIR)$(PREFIX)/bin, their manual pages to .../share/man/man1.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build run test deps install uninstall screenshot clean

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

# Redraws docs/msgmaker.png, the README's picture, from a real run.
screenshot:
	BUILD_DIR="$(BUILD_DIR)" bash scripts/screenshot

clean:
	rm -rf $(BUILD_DIR)
