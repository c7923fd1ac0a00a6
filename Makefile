# Thin wrapper over CMake. `make demo` and `make test` install what is missing
# on a Debian 12 machine first.
PRESET ?= release
JOBS ?= $(shell nproc)
BUILD := build/$(PRESET)

.PHONY: deps build test asan-test demo bench clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan-test:
	$(MAKE) test PRESET=asan

demo: build
	@bash scripts/demo.sh $(BUILD)

bench: build
	@bash scripts/install-deps.sh --bench
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf build

# Formats every C++ file of the tree in place; format-check fails on any change.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
.PHONY: format format-check
format:
	clang-format -i $(FORMAT_FILES)

format-check:
	clang-format --dry-run --Werror $(FORMAT_FILES)
