# Front door. `make run` starts the wizard, `make test` builds and runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test run clean test-sanitize test-sanitize-build fuzz package screenshots

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The platform's installer into $(BUILD)/: on Debian the .deb (docs/packaging.md).
package: build
	cd $(BUILD) && cpack

# The whole suite again under AddressSanitizer + UBSan, in its own build dir.
# Leak checking stays on for every suite, the wizard's included; the
# suppressions name only system libraries' own leaks (tests/tools/lsan.supp).
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/tools/lsan.supp:print_suppressions=0

test-sanitize: test-sanitize-build
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

test-sanitize-build: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_SANITIZE=ON $(CMAKE_FLAGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)

# libFuzzer targets (clang), each run FUZZ_SECONDS on a copy of fuzz/corpus/<target>.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_FUZZ=ON \
		-DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The wizard and kestrune-cli for 64-bit Windows, cross-built with mingw-w64
# from Debian's packages and source packages: a portable zip and an NSIS
# installer in $(WINDOWS_BUILD)/dist/ (docs/packaging.md, "Windows"). Qt and
# the C libraries are built once into ~/.cache/kestrune-windows. Not part of
# `make test`; `make windows-smoke` tries the result under wine.
WINDOWS_BUILD ?= build-windows
.PHONY: windows windows-smoke
windows:
	BUILD=$(WINDOWS_BUILD) scripts/build-windows

windows-smoke:
	BUILD=$(WINDOWS_BUILD) LINUX_BUILD=$(BUILD) scripts/windows-smoke

run: build
	$(BUILD)/src/kestrune-converter

# Renews docs/images/*.png from the wizard driven offscreen (scripts/screenshots).
screenshots: build
	scripts/screenshots $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Times kestrune-cli against the bars and the pandas peer; writes bench/out/latest.md.
.PHONY: bench
bench: build
	scripts/install-deps --bench
	bench/run.sh $(BUILD)
