# Thin wrapper over CMake. `make demo` and `make test` install what is missing
# on a Debian 12 machine first.
PRESET ?= release
JOBS ?= $(shell nproc)
BUILD := build/$(PRESET)
# WERROR=1 turns compiler warnings into errors (CI).
WERROR ?= 0
CONFIGURE := cmake --preset $(PRESET) -DZELTO_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)

# Fuzzing: each target of tests/fuzz runs this many seconds.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := answer config options

.PHONY: deps build test asan-test demo bench fuzz clean

deps:
	@bash scripts/install-deps.sh

build: deps
	$(CONFIGURE) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan-test:
	$(MAKE) test PRESET=asan WERROR=$(WERROR)

# The demo needs only the tool and the fake server, not the test suite.
demo: deps
	$(CONFIGURE) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS) --target zelto fake_velquor_server
	@bash scripts/demo.sh $(BUILD)

bench: build
	@bash scripts/install-deps.sh --bench
	@bash bench/run.sh $(BUILD)

# Builds the fuzz targets with clang and libFuzzer (apart from the presets)
# and runs each from its seed corpus; a crash, a leak or a hang fails.
fuzz:
	@bash scripts/install-deps.sh --fuzz
	cmake -S tests/fuzz -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/work/$$t; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -max_len=262144 -artifact_prefix=build/fuzz/crash-$$t- \
	    build/fuzz/work/$$t tests/fuzz/corpus/$$t </dev/null >build/fuzz/$$t.log 2>&1 \
	    || { tail -n 60 build/fuzz/$$t.log; echo "fuzz_$$t failed; see build/fuzz/$$t.log" >&2; exit 1; }; \
	  grep -E '^(Done|#[0-9]+ +DONE)' build/fuzz/$$t.log | tail -n 1; \
	done

clean:
	rm -rf build

# Formats every C++ file of the tree in place; format-check fails on any change.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h')
.PHONY: format format-check
format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)
