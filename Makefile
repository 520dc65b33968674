# Front door. `make run` starts the wizard, `make test` builds and runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test run clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Started from the repository root so the window finds kestrune_icon.ico.
run: build
	$(BUILD)/src/kestrune-converter

clean:
	rm -rf $(BUILD)

# Times kestrune-cli against the bars and the pandas peer; writes bench/out/latest.md.
.PHONY: bench
bench: build
	scripts/install-deps --bench
	bench/run.sh $(BUILD)
