# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's packages first, so they work on a fresh machine.
BUILD ?= build
SANBUILD ?= build-san
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

RUN_PACKAGES := cmake g++ make pkg-config liballegro4-dev
TEST_PACKAGES := $(RUN_PACKAGES) googletest libgtest-dev libbenchmark-dev python3 \
                 xvfb xdotool imagemagick x11-utils tmux clang libclang-rt-14-dev \
                 clang-format clang-tidy cppcheck man-db

# Install those of the given Debian packages that are not installed yet.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    $(SUDO) apt-get update -q && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
endef

.PHONY: run test test-cross bench cpu fuzz screenshots install lint configure configure-san configure-fuzz deps test-deps clean

run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/ripples

# Everything, then everything again with the sanitizers, then a short
# fuzzing run over the committed corpus.
test: configure configure-san configure-fuzz
	cd $(BUILD) && ctest --output-on-failure --no-tests=error
	cd $(SANBUILD) && ctest --output-on-failure --no-tests=error
	cd $(FUZZBUILD) && ctest --output-on-failure --no-tests=error

# The unit tests, a dump of the tables and frames compared with this build's,
# and one run of the program, for arm64, armhf and i386 with Debian's cross
# toolchains and qemu-user. Adds those architectures to dpkg and installs
# their packages first (see tools/cross-setup.sh).
test-cross: configure
	tools/test-cross.sh $(BUILD) $(JOBS)

# Fuzz for FUZZ_SECONDS on every core, then fold what was found into the
# committed corpus.
fuzz: configure-fuzz
	mkdir -p $(FUZZBUILD)/found
	ASAN_OPTIONS=detect_leaks=0 ./$(FUZZBUILD)/fuzz/fuzz_dialogue -fork=$(JOBS) -timeout=10 \
	    -max_total_time=$(FUZZ_SECONDS) $(FUZZBUILD)/found fuzz/corpus
	ASAN_OPTIONS=detect_leaks=0 ./$(FUZZBUILD)/fuzz/fuzz_dialogue -merge=1 fuzz/corpus $(FUZZBUILD)/found

# The frame's cost, fast against plain and against the memory floor.
bench: configure
	./$(BUILD)/bench/bench_render

# Whole-process CPU while animating, against the page design's own floor.
cpu: configure
	python3 bench/cpu.py $(BUILD)

# Pictures of the real program for the README, into docs/.
screenshots: configure
	python3 tools/screenshots.py $(BUILD)/ripples

install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# Formatting, clang-tidy and cppcheck over the program's sources.
lint: configure
	clang-format --dry-run -Werror src/*.cpp src/*.h tests/*.cpp tests/*.h bench/*.cpp fuzz/*.cpp
	clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*' src/*.cpp
	cppcheck --error-exitcode=1 --quiet --inline-suppr --std=c++20 --language=c++ \
	    --enable=warning,style,performance,portability \
	    -I src src/*.cpp

configure: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

configure-san: test-deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIPPLES_SANITIZE=ON
	cmake --build $(SANBUILD) -j $(JOBS)

configure-fuzz: test-deps
	CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIPPLES_FUZZ=ON -DRIPPLES_TESTS=OFF
	cmake --build $(FUZZBUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD) build-cross
