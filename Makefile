# Thin front end over CMake. `make run` and `make test` are the whole set-up.
BUILD_DIR      ?= build
SANITIZE_DIR   ?= build-sanitize
JOBS           ?= $(shell nproc)
ARGS           ?=
MAKEFLAGS      += --no-print-directory

CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
CTEST     = ctest --output-on-failure --timeout 600 -j$(JOBS)

.PHONY: all deps build run screenshot bench test test-release test-sanitize soak clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@scripts/run.sh $(BUILD_DIR)/kestover $(ARGS)

# A picture of the window during a short drive, made on a private X server.
screenshot: build
	@scripts/screenshot.sh $(BUILD_DIR)/kestover $(BUILD_DIR)/kestover.png $(ARGS)

# The frame-budget benchmarks in the Release build, in a real window; not part of `make test`.
bench: deps
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target kestover_bench
	@scripts/with-display.sh $(BUILD_DIR)/bench/kestover_bench

test: deps test-release test-sanitize

test-release:
	@$(CONFIGURE) -DKESTOVER_WERROR=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)
	@cd $(BUILD_DIR) && ../scripts/with-display.sh $(CTEST)

test-sanitize:
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTOVER_WERROR=ON \
	    -DKESTOVER_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j$(JOBS)
	@cd $(SANITIZE_DIR) && ../scripts/with-display.sh $(CTEST)

# 100,000 frames in the sanitizer build: resident memory and leaks; not part of `make test`.
soak: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTOVER_WERROR=ON \
	    -DKESTOVER_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j$(JOBS) --target kestover-soak
	@scripts/with-display.sh $(SANITIZE_DIR)/tests/kestover-soak

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
