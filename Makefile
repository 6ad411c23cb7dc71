# Thin front end over CMake's presets (CMakePresets.json). `make run` and `make test` are the
# whole set-up.
#
# Three build trees, one per preset, so that switching between targets rebuilds nothing that did
# not change:
#   build/           preset build: the program and the trace tool, Release, no tests
#                    (make build, run, screenshot, package)
#   build-test/      preset test: everything, Release with warnings as errors (make test, bench)
#   build-sanitize/  preset sanitize: everything under the sanitizers (make test, soak)
#   build-web/       the browser build, with emscripten (make web, serve, web-dist, test): the
#                    page alone in page/, the release archive, the libraries' source packages
#                    (deps/) and the browser tests' driver (driver/), which make clean keeps and
#                    make distclean removes
JOBS           ?= $(shell nproc)
ARGS           ?=
FRAMES         ?=
PORT           ?= 8000
RUNS           ?= 1
SEEDS          ?= 1000:20
EVENTS         ?= 50000
FUZZ_PRESETS   ?= test sanitize
MAKEFLAGS      += --no-print-directory
export JOBS

CTEST = ctest -j$(JOBS)

.PHONY: all deps deps-web deps-web-tests build run screenshot package bench bench-web web web-dist serve test \
	test-release test-sanitize soak fuzz clean distclean

all: build

deps:
	@scripts/install-deps.sh

deps-web:
	@scripts/install-deps.sh --web build-web

deps-web-tests:
	@scripts/install-deps.sh --web-tests build-web

build: deps
	@scripts/build.sh build

# The trace tool too, which the README names beside the program.
run: deps
	@scripts/build.sh build kestover kestover-trace
	@scripts/run.sh build/kestover $(ARGS)

# A picture of the window during a short drive, made on a private X server.
screenshot: deps
	@scripts/build.sh build kestover
	@scripts/screenshot.sh build/kestover build/kestover.png $(ARGS)

# The Debian package of the program, build/kestover_VERSION-1_ARCH.deb.
package: deps
	@scripts/build.sh build
	@cpack --preset build

# The frame-budget benchmarks in the Release build, in a real window, RUNS times (default once;
# after several, each figure's spread); not part of `make test`.
bench: deps
	@scripts/build.sh test kestover_bench
	@scripts/bench.sh $(RUNS)

# The program as a web page, alone in build-web/page/, and that folder served on this machine only.
web: deps-web
	@scripts/build-web.sh

# The page's release archive, build-web/kestover-web-VERSION.tar.gz, its .js and .wasm named by
# their contents.
web-dist: deps-web
	@scripts/build-web.sh web-dist

# The page's figures in headless Chromium (bench/web_bench.js); not part of `make test`.
bench-web: deps-web-tests
	@scripts/build-web.sh
	@NODE_PATH=build-web/driver/node_modules node bench/web_bench.js build-web/page

serve: web
	@python3 scripts/serve.py build-web/page $(PORT)

test: deps-web-tests test-release test-sanitize

test-release:
	@scripts/build.sh test
	@scripts/with-display.sh $(CTEST) --preset test

test-sanitize:
	@scripts/build.sh sanitize
	@scripts/with-display.sh $(CTEST) --preset sanitize

# 100,000 frames in the sanitizer build (FRAMES=N runs N): resident memory and leaks; not part of
# `make test`.
soak: deps
	@scripts/build.sh sanitize kestover-soak
	@scripts/with-display.sh build-sanitize/tools/kestover-soak $(FRAMES)

# Many fuzzer seeds at once, JOBS at a time, in the Release and the sanitizer build: SEEDS=FIRST:COUNT
# seeds of EVENTS events each (FUZZ_PRESETS=test for the Release build alone); not part of
# `make test`.
fuzz: deps
	@set -e; for preset in $(FUZZ_PRESETS); do \
	    tree=build-$$preset; \
	    scripts/build.sh $$preset fuzz_test; \
	    scripts/fuzz.sh $$tree $(word 1,$(subst :, ,$(SEEDS))) $(word 2,$(subst :, ,$(SEEDS))) $(EVENTS); \
	done

# The build trees; the browser build's fetched parts (the libraries' unpacked sources in deps/ and
# the tests' driver in driver/) stay, so that the next `make web` or `make test` fetches nothing.
clean:
	rm -rf build build-test build-sanitize
	@if [ -d build-web ]; then \
	    find build-web -mindepth 1 -maxdepth 1 ! -name deps ! -name driver -exec rm -rf {} +; \
	fi

# Everything `make clean` removes, and the browser build's fetched parts with it.
distclean: clean
	rm -rf build-web
