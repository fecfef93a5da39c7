# Thin wrapper around CMake. `make run` and `make test` first install what a
# fresh Debian machine lacks (see scripts/deps.sh).
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test test-fast test-sanitize fuzz fuzz-short bench install deb clean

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

# The tests through scripts/run_ctest.sh: one line of progress on a terminal,
# only the tests that fail (with their output) and the summary in a log.
CTEST = bash $(CURDIR)/scripts/run_ctest.sh

test-fast: build
	cd $(BUILD) && $(CTEST) -j $(JOBS)

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -G "Unix Makefiles" -DKARVELO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# The layers' symbols are read here once more: this build is unoptimised, so
# a call up that the optimiser drops as dead still counts.
test-sanitize: $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)
	python3 scripts/check_layers.py --libraries $(SAN_BUILD) --jobs $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CTEST) -j $(JOBS)

# The layers (scripts/check_layers.py): the includes as the preprocessor
# resolves them, and the symbols of each layer's library in $(BUILD), built
# first. check-includes is its old name.
.PHONY: check-layers check-includes
check-layers: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target karvelo_app
	python3 scripts/check_layers.py --libraries $(BUILD) --jobs $(JOBS)

check-includes: check-layers

test: deps
	$(MAKE) check-layers
	$(MAKE) test-fast
	$(MAKE) test-sanitize
	$(MAKE) fuzz-short

# The table fuzzer (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# for FUZZ_SECONDS, on a copy of tests/fuzz/corpus/ in $(FUZZ_BUILD)/corpus
# (new inputs stay there). Any crash, leak, timeout or sanitizer report fails;
# the failing input lands in $(FUZZ_BUILD)/artifacts/ and belongs in
# tests/fuzz/regressions/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
$(FUZZ_BUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G "Unix Makefiles" -DKARVELO_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz:
	@bash scripts/deps.sh clang libclang-rt-14-dev
	$(MAKE) $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target table_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	cp tests/fuzz/corpus/* $(FUZZ_BUILD)/corpus/
	find tests/fuzz/regressions -type f ! -name '*.md' -exec cp {} $(FUZZ_BUILD)/corpus/ \;
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(FUZZ_BUILD)/table_fuzzer -max_len=8192 -max_total_time=$(FUZZ_SECONDS) -timeout=10 -dict=$(CURDIR)/tests/fuzz/table.dict \
	  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/artifacts/ \
	  $(CURDIR)/$(FUZZ_BUILD)/corpus

fuzz-short:
	$(MAKE) fuzz FUZZ_SECONDS=60

# The benchmark: cp, the headless program, the program in tmux and pgdbf on
# tables of 1 and 10 million records (generated once under build/bench/),
# then every way of converting beside the plain one, the floor of reading
# and writing, cp and iconv, with peak memory (GNU time) at each size.
# BENCH_SIZES=1000000 BENCH_RUNS=3 make bench for a quicker run;
# BENCH_WAYS=only for the ways alone, =0 without them.
bench: deps build
	@bash scripts/deps.sh pgdbf time
	python3 scripts/bench.py

# make install [PREFIX=/usr/local] [DESTDIR=...]: karvelo, stripped,
# karvelo.1 and, where bash-completion is installed, the bash completion
# (in PREFIX/share/bash-completion/completions). Only the program is built,
# not the tests.
PREFIX ?= /usr/local
install: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target karvelo
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# make deb: the Debian binary package, $(DEB)/karvelo_VERSION_ARCH.deb,
# built by dpkg-buildpackage from a copy of the tree in $(DEB)/karvelo, so
# that it and the files it writes beside the tree stay under $(BUILD); then
# lintian reads it, and an error fails.
DEB = $(BUILD)/deb
deb:
	@bash scripts/deps.sh debhelper dpkg-dev lintian
	@v=$$(dpkg-parsechangelog -S Version); p=$$(sed -n 's/^project(karvelo VERSION \([^ )]*\).*/\1/p' CMakeLists.txt); \
	  [ "$$v" = "$$p" ] || { echo "debian/changelog is at version $$v, CMakeLists.txt at $$p"; exit 1; }
	rm -rf $(DEB) && mkdir -p $(DEB)/karvelo
	tar -c --exclude-vcs --exclude=./build --exclude='./build-*' --exclude=./$(BUILD) . | tar -x -C $(DEB)/karvelo
	cd $(DEB)/karvelo && dpkg-buildpackage -us -uc -b -j$(JOBS)
	lintian --fail-on error $(DEB)/karvelo_*.deb
	@ls $(DEB)/karvelo_*.deb

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
