# The two everyday commands: `make test` and `make demo`. Both install what is missing first.
PRESET ?= $(if $(CI),ci,default)
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test bench demo asan clean format

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS) --timeout 300

# Every figure beside its floor, medians of BENCH_PASSES passes; the table and its JSON go to
# bench/results/. Run it on a quiet machine: the figures are ratios, but a busy one bends them.
BENCH_PASSES ?= 5
bench: build
	@$(BUILD)/bin/brellix_bench --passes=$(BENCH_PASSES) --results=bench/results

demo: build
	@./scripts/demo $(BUILD)

asan:
	@$(MAKE) test PRESET=asan

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build
