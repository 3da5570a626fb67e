# The ways in: `make play`, `make test` (everything, as CI runs it), `make test-quick` (the Release
# suite without the long runs and window tests) and `make package`. All install missing Debian
# packages first.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
ASAN_DIR := build/asan
SANITIZERS := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: play test test-quick check build deps bench package clean web serve-web test-web bench-web

deps:
	@scripts/bootstrap.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(ASAN_DIR)/build.ninja:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCC_SANITIZE=ON

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

play: build
	@scripts/play.sh $(RELEASE_DIR)/app/closedcity $(ARGS)

# Style of the lines changed since the branch left main (scripts/change-base.sh).
check: build
	scripts/check-format.sh
	scripts/check-tidy.sh $(RELEASE_DIR) "" $(JOBS)

package: build
	cd $(RELEASE_DIR) && cpack -G DEB

test: check $(ASAN_DIR)/build.ninja
	scripts/run-tests.sh $(RELEASE_DIR) $(JOBS)
	$(MAKE) --no-print-directory package
	scripts/test-package.sh $(RELEASE_DIR)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	$(SANITIZERS) scripts/run-tests.sh $(ASAN_DIR) $(JOBS)
	$(MAKE) --no-print-directory test-web

test-quick: build
	scripts/run-tests.sh $(RELEASE_DIR) $(JOBS) -LE 'slow|window'

bench: build
	@for b in $(RELEASE_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# The browser build: emscripten and the third-party libraries from Debian's sources (built once per
# version), then the game as closedcity.js/.wasm/.data beside index.html in build/web/.
WEB_DIR := build/web
WEB_JOBS ?= $(JOBS)
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1

web:
	@scripts/bootstrap-web.sh
	JOBS=$(WEB_JOBS) scripts/build-web-deps.sh
	emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCC_WEB=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEB_DIR) -j $(WEB_JOBS)

serve-web:
	@test -f $(WEB_DIR)/index.html || { echo "no $(WEB_DIR)/index.html: run make web first" >&2; exit 1; }
	python3 -m http.server $(WEB_PORT) --bind $(WEB_HOST) --directory $(WEB_DIR)

# The browser test of the web build (headless chromium, touches only); `make test` ends with it.
test-web: web
	scripts/test-web.sh $(WEB_DIR)

# The map frame benchmark built for node beside the native one, run in interleaved rounds: both
# times and their ratio (scripts/bench-wasm.sh; RUNS, FRAMES, ROUNDS, CASES pass through).
bench-web: web $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) --target bench_peer -j $(WEB_JOBS)
	cmake --build $(WEB_DIR) --target bench_peer -j $(WEB_JOBS)
	scripts/bench-wasm.sh

clean:
	rm -rf build
