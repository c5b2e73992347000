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

sanitize:
	@$(MAKE) test PRESET=sanitize

clean:
	rm -rf build
