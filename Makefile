# make run: install what is missing, build, start the analyzer.
# make test: the same set-up, then every test, headless.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings are errors here and in CI; a plain cmake build leaves them warnings.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_WERROR=ON

.PHONY: all deps configure build run test check-format build-release test-asan bench fuzz install clean

all: build

deps:
	./scripts/setup-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/src/kelvara

test: build check-format
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) build-release
	$(MAKE) test-asan
	$(MAKE) fuzz

# Every tracked source as the house .clang-format writes it.
check-format: deps
	./scripts/check-format

# The Release type once too (-O3 warns where -O2 does not), its tests a quick run.
build-release: deps
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DKELVARA_WERROR=ON
	cmake --build $(BUILD)-release -j $(JOBS)
	ctest --test-dir $(BUILD)-release --output-on-failure -j $(JOBS)

# One more full build and test run under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON -DKELVARA_BENCH=OFF \
		-DKELVARA_WERROR=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS)

# The CSV reader under libFuzzer (clang, ASan+UBSan) for FUZZ_SECONDS (60).
fuzz: deps
	./scripts/run-fuzz

# The in-process benchmarks, then whole processes timed from start to exit (and the window
# to its first paint, under Xvfb).
bench: build
	for b in $(BUILD)/bench/bench_*; do $$b || exit 1; done
	./scripts/bench-commands $(BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-release build-fuzz
