# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# The two everyday commands: `make test` and `make demo`. Both install what is missing first.
PRESET ?= $(if $(CI),ci,default)
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The Windows build, cross-compiled with mingw-w64 and tested under wine.
WINDOWS_BUILD := build/windows
WINDOWS_JOBS ?= $(shell j=$(JOBS); [ $$j -gt 8 ] && j=8; echo $$j)
# make fuzz: how long each fuzz target runs, and how many run at once.
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 4

.PHONY: all deps configure build test bench demo asan fuzz clean format windows test-windows \
	package-windows install docs release

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS) --timeout 300

# The API reference of the public headers, by Doxygen, into build/docs/html; any warning about
# them fails it.
docs: configure
	@cmake --build $(BUILD) --target docs

# The libraries, programs, headers, manual pages and Python module of the build, into PREFIX
# (with the API reference when make docs has built it).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Every figure beside its floor, medians of BENCH_PASSES passes; the table and its JSON go to
# bench/results/. Run it on a quiet machine: the figures are ratios, but a busy one bends them.
BENCH_PASSES ?= 5
bench: build
	@$(BUILD)/bin/brellix_bench --passes=$(BENCH_PASSES) --results=bench/results

# The tour runs the command and the simulator only: it builds those two (with the libraries
# they need), not the tests, the benchmarks or the fuzz targets that make test builds.
DEMO_TARGETS := brellix_cli brellix-sim
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@./scripts/demo $(BUILD)

asan:
	@$(MAKE) test PRESET=asan

fuzz: build
	@./scripts/fuzz $(BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

windows: deps
	@cmake --preset windows >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(WINDOWS_JOBS)

# The Windows test programs and the command through COM7 to a Linux brellix-sim, under wine;
# then the package: the installer installed and removed, a program built against the ZIP.
test-windows: package-windows build
	@JOBS=$(JOBS) ./scripts/test-windows $(WINDOWS_BUILD) $(BUILD)

# A release from the commit checked out: the Debian package, the Windows ZIP and a source
# tarball with their SHA-256 sums, into build/release, each checked (scripts/release). The
# package carries the API reference.
release: build windows docs
	@./scripts/release $(BUILD) $(WINDOWS_BUILD) build/release

# The Windows package (cmake/WindowsPackaging.cmake): a ZIP, the installer made with NSIS, and a
# ZIP of the debugging information the binaries of both were stripped of.
package-windows: windows
	@cd $(WINDOWS_BUILD) && cpack -G ZIP && cpack -G NSIS

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build

.PHONY: abi-update
# Records the ABI of the two libraries in abi/ (scripts/abi), which the abi test holds every
# build to. Run it when the soname changes (a new major version) and after adding public
# members; commit what it writes.
abi-update: build
	@./scripts/abi record $(BUILD)
