# The two commands: `make demo` and `make test`. Both install what is missing first.
PRESET ?= default

.PHONY: all bootstrap build test demo bench fuzz sanitize clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

demo: build
	@scripts/run-demo build/$(PRESET)/UserDataMWDemo

# Every performance figure beside its reference, then one summary line of ratios
# (docs/PERFORMANCE.md). Google Benchmark flags go in BENCH_ARGS, for example
# BENCH_ARGS=--benchmark_repetitions=5.
BENCH_ARGS ?=
bench: build
	@QT_QPA_PLATFORM=offscreen build/$(PRESET)/bench/monthweave_bench $(BENCH_ARGS)

sanitize:
	@$(MAKE) test PRESET=sanitize

# Each fuzz target for FUZZ_SECONDS over a copy of its corpus (clang and libFuzzer installed first).
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/bootstrap clang libclang-rt-14-dev
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@fuzz/run image $(FUZZ_SECONDS)
	@fuzz/run control $(FUZZ_SECONDS)

clean:
	rm -rf build
