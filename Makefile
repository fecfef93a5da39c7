# Thin wrapper around CMake. `make run` and `make test` first install what a
# fresh Debian machine lacks (see scripts/deps.sh).
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-fast test-sanitize bench install clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -G "Unix Makefiles"

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Runs KARVELO in a scratch copy of the sample tables, so DEFAULT.REC never
# lands in the source tree.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target karvelo
	@rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run && cp examples/*.dbf $(BUILD)/run/
	cd $(BUILD)/run && ../karvelo $(ARGS)

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -G "Unix Makefiles" -DKARVELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

test-sanitize: $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

test: deps
	$(MAKE) test-fast
	$(MAKE) test-sanitize

# The benchmark: cp, the headless program, the program in tmux and pgdbf on
# tables of 1 and 10 million records (generated once under build/bench/).
# BENCH_SIZES=1000000 BENCH_RUNS=3 make bench for a quicker run.
bench: deps build
	@bash scripts/deps.sh pgdbf
	python3 scripts/bench.py

# make install [PREFIX=/usr/local] [DESTDIR=...]: karvelo and karvelo.1.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
