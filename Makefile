# The two everyday commands: `make test` and `make demo`. Both install what is missing first.
PRESET ?= $(if $(CI),ci,default)
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make fuzz: how long each fuzz target runs, and how many run at once.
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 4

.PHONY: all deps configure build test demo asan fuzz clean format

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --preset $(PRESET) -j $(JOBS) --timeout 300

demo: build
	@./scripts/demo $(BUILD)

asan:
	@$(MAKE) test PRESET=asan

fuzz: build
	@./scripts/fuzz $(BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build
