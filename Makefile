# Thin front end over CMake. `make run` and `make test` are the whole set-up.
#
# Three build trees, so that switching between targets rebuilds nothing that did not change:
#   build/           the program and the trace tool, Release, no tests (make build, run, install)
#   build-test/      everything, Release with warnings as errors (make test, bench)
#   build-sanitize/  everything under the sanitizers (make test, soak)
BUILD_DIR      ?= build
TEST_DIR       ?= build-test
SANITIZE_DIR   ?= build-sanitize
JOBS           ?= $(shell nproc)
ARGS           ?=
MAKEFLAGS      += --no-print-directory
export JOBS

# Every option is named, so that a tree configured before by other means gets these.
PROGRAM_OPTIONS  = -DCMAKE_BUILD_TYPE=Release -DKESTOVER_TESTS=OFF -DKESTOVER_WERROR=OFF \
                   -DKESTOVER_SANITIZE=OFF
TEST_OPTIONS     = -DCMAKE_BUILD_TYPE=Release -DKESTOVER_TESTS=ON -DKESTOVER_WERROR=ON \
                   -DKESTOVER_SANITIZE=OFF
SANITIZE_OPTIONS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTOVER_TESTS=ON -DKESTOVER_WERROR=ON \
                   -DKESTOVER_SANITIZE=ON
CTEST = ctest --output-on-failure --timeout 600 -j$(JOBS)

.PHONY: all deps build run screenshot bench test test-release test-sanitize soak clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@scripts/build.sh $(BUILD_DIR) $(PROGRAM_OPTIONS)

run: deps
	@scripts/build.sh $(BUILD_DIR) $(PROGRAM_OPTIONS) kestover
	@scripts/run.sh $(BUILD_DIR)/kestover $(ARGS)

# A picture of the window during a short drive, made on a private X server.
screenshot: deps
	@scripts/build.sh $(BUILD_DIR) $(PROGRAM_OPTIONS) kestover
	@scripts/screenshot.sh $(BUILD_DIR)/kestover $(BUILD_DIR)/kestover.png $(ARGS)

# The frame-budget benchmarks in the Release build, in a real window; not part of `make test`.
bench: deps
	@scripts/build.sh $(TEST_DIR) $(TEST_OPTIONS) kestover_bench
	@scripts/with-display.sh $(TEST_DIR)/bench/kestover_bench

test: deps test-release test-sanitize

test-release:
	@scripts/build.sh $(TEST_DIR) $(TEST_OPTIONS)
	@cd $(TEST_DIR) && ../scripts/with-display.sh $(CTEST)

test-sanitize:
	@scripts/build.sh $(SANITIZE_DIR) $(SANITIZE_OPTIONS)
	@cd $(SANITIZE_DIR) && ../scripts/with-display.sh $(CTEST)

# 100,000 frames in the sanitizer build: resident memory and leaks; not part of `make test`.
soak: deps
	@scripts/build.sh $(SANITIZE_DIR) $(SANITIZE_OPTIONS) kestover-soak
	@scripts/with-display.sh $(SANITIZE_DIR)/tools/kestover-soak

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(SANITIZE_DIR)
