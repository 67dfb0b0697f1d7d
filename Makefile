# make run: install what is missing, build, start the analyzer.
# make test: the same set-up, then every test, headless.
# make package: the Debian package, ./kelvara_VERSION_ARCH.deb, its tests run by the package build.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings are errors here and in CI; a plain cmake build leaves them warnings.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_WERROR=ON

.PHONY: all deps configure build run test check-format build-release test-asan bench fuzz install clean \
	package package-check install-test clean-build-test test-package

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

# The Debian package, built by dpkg-buildpackage -us -uc -b from a copy of the tree in
# build-package/, with the tests as dh_auto_test runs them; the .deb lands in this folder.
package: deps
	JOBS=$(JOBS) ./scripts/build-package

# Debian's checks of the built package: lintian --pedantic, appstreamcli, desktop-file-validate.
package-check: package
	./scripts/check-package

# The .deb installed with apt into a clean Debian root (mmdebstrap), used as a normal user
# without network, then purged. It compares with the host build's render, so it builds too.
install-test: package build
	HOST_KELVARA=$(BUILD)/src/kelvara ./scripts/install-test

# The source package built in a clean root as a normal user: the Build-Depends are complete.
# Two more roots and two more builds (with the tests and with nocheck), all of the
# Build-Depends downloaded: run by hand when debian/control or the build changes, not by CI.
clean-build-test: package
	JOBS=$(JOBS) ./scripts/clean-build-test

# What CI runs after make test: one package build with its tests, Debian's checks of it and
# one install test.
test-package: package-check install-test

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-release build-fuzz build-package kelvara_*.deb
	rm -rf --one-file-system build-install-test build-install-test-cache build-clean-build-test
