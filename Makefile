# The two commands: `make demo` and `make test`. Both install what is missing first.
PRESET ?= default

.PHONY: all bootstrap build configure test demo bench fuzz sanitize docs consumers clean

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

test: build
	@ctest --preset $(PRESET)

# Builds only the demonstration and what it needs.
demo: configure
	@cmake --build --preset $(PRESET) --target UserDataMWDemo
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
	@fuzz/run form $(FUZZ_SECONDS)
	@fuzz/run canvas $(FUZZ_SECONDS)
	@fuzz/run widget $(FUZZ_SECONDS)

# The package as users take it in (installed, pkg-config, add_subdirectory), static and shared.
consumers: bootstrap
	@scripts/check-consumers

# The API reference from the public headers and the pages in docs/ (doxygen installed first):
# build/docs/html/index.html.
docs:
	@scripts/bootstrap doxygen
	@doxygen docs/Doxyfile
	@echo "API reference: build/docs/html/index.html"

clean:
	rm -rf build
