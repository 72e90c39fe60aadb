# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's packages first, so they work on a fresh machine.
BUILD ?= build
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

RUN_PACKAGES := cmake g++ make pkg-config liballegro4-dev
TEST_PACKAGES := $(RUN_PACKAGES) googletest libgtest-dev libbenchmark-dev python3 \
                 xvfb xdotool imagemagick x11-utils tmux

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

.PHONY: run test bench cpu configure deps test-deps clean

run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)
	./$(BUILD)/ripples

test: configure
	cd $(BUILD) && ctest --output-on-failure

# The frame's cost, fast against plain and against the memory floor.
bench: configure
	./$(BUILD)/bench/bench_render

# Whole-process CPU while animating, against the page design's own floor.
cpu: configure
	python3 bench/cpu.py $(BUILD)

configure: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

deps:
	$(call install_missing,$(RUN_PACKAGES))

test-deps:
	$(call install_missing,$(TEST_PACKAGES))

clean:
	rm -rf $(BUILD)
