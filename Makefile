# The two set-up commands: `make run` and `make test`. Both install what is
# missing from Debian's packages first, so they work on a fresh machine.
BUILD ?= build
RUNBUILD ?= build-run
SANBUILD ?= build-san
WEBBUILD ?= build-web
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# The Debian packages each kind of target needs, in tiers: the program
# alone (make run, make install), the build with its tests and benchmarks
# (make bench), what the benchmarks and pictures drive the real program
# with (make cpu, make screenshots, make icon), and everything the tests use.
RUN_PACKAGES := cmake g++ make pkg-config python3 liballegro4-dev libx11-dev libxau-dev libxext-dev libxrandr-dev libxinerama-dev libxrender-dev
BUILD_PACKAGES := $(RUN_PACKAGES) googletest libgtest-dev libbenchmark-dev
BENCH_PACKAGES := $(BUILD_PACKAGES) xvfb xdotool imagemagick x11-utils tmux
TEST_PACKAGES := $(BENCH_PACKAGES) clang libclang-rt-14-dev \
                 clang-format clang-tidy cppcheck man-db libmpfr-dev strace gdb faketime \
                 dpkg-dev debhelper lintian desktop-file-utils appstream \
                 weston xwayland sway mutter kwin-wayland dbus openbox wmctrl xserver-xorg-core xserver-xorg-video-dummy xcvt x11-xserver-utils \
                 emscripten chromium firefox-esr webkit2gtk-driver
WEB_PACKAGES := cmake make emscripten
# Debian's emscripten finds its node modules (acorn) only through NODE_PATH
# when node is not Debian's own.
EMENV := NODE_PATH=/usr/share/nodejs

# Install those of the given Debian packages that are not installed yet;
# where that cannot be done (no root, no sudo, or sudo refuses), name them
# for the administrator.
define install_missing
	@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    { [ -z "$(SUDO)" ] || command -v sudo >/dev/null; } && \
	    $(SUDO) apt-get update -q && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
	        -o DPkg::Lock::Timeout=600 $$missing || { \
	    echo "These Debian packages are missing and could not be installed here:" >&2; \
	    echo "   " $$missing | fmt >&2; \
	    echo "Ask an administrator to install them:  apt-get install" $$missing >&2; exit 1; }; \
	fi
endef

.PHONY: windows test-windows deb icon run program web bench-web screenshot-web test test-sine test-cross bench cpu fuzz screenshots install lint configure configure-san configure-fuzz deps test-deps clean

# The program alone, in a build of its own, so that the test build keeps
# its configuration.
run: program
	./$(RUNBUILD)/ripples

program: deps
	cmake -S . -B $(RUNBUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=OFF
	cmake --build $(RUNBUILD) -j $(JOBS)

# The Windows program, $(WINBUILD)/ripples.exe, and the zip for Windows
# users, ./ripples-<version>-windows-x86_64.zip: with Debian's mingw-w64
# against Allegro 4.4 built from Debian's source package, which
# tools/windows-allegro.sh fetches once into $(WINBUILD)/allegro.
WINBUILD ?= build-windows
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix mingw-w64-common googletest
windows:
	$(call install_missing,$(WINDOWS_PACKAGES))
	tools/windows-allegro.sh $(WINBUILD)/allegro $(JOBS)
	cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release \
	    -DRIPPLES_WINDOWS_ALLEGRO=$(CURDIR)/$(WINBUILD)/allegro/install -DRIPPLES_NATIVE_BUILD=$(CURDIR)/$(BUILD)
	cmake --build $(WINBUILD) -j $(JOBS)
	cp $(WINBUILD)/ripples-*-windows-x86_64.zip .

# The Windows program under Wine: the core's unit tests and the table dump
# under wine64 (the dump byte for byte the native build's), then the real
# ripples.exe on an Xvfb (tests/test_windows.py).
WINE_PACKAGES := wine wine64 xvfb xdotool imagemagick x11-utils tmux python3 unzip
test-windows: windows configure
	$(call install_missing,$(WINE_PACKAGES))
	$(MAKE) --no-print-directory lint-windows
	tools/test-windows.sh $(BUILD) $(WINBUILD) $(JOBS)

# The page, in $(WEBBUILD)/: index.html with ripples.js and the module
# (ripples_core.js, ripples_core.wasm) to serve, and ripples.html, the same
# page in one file that also works opened from disk. Its CMake build is in
# $(WEBBUILD)/cmake.
web:
	$(call install_missing,$(WEB_PACKAGES))
	$(EMENV) emcmake cmake -S . -B $(WEBBUILD)/cmake -DCMAKE_BUILD_TYPE=Release -DRIPPLES_WEB_DIR=$(CURDIR)/$(WEBBUILD)
	$(EMENV) cmake --build $(WEBBUILD)/cmake -j $(JOBS)

# The page's frame rate and cost in headless Chromium for 1, 5 and 15
# waves, beside the native renderer's.
bench-web: web configure-bench
	$(call install_missing,chromium)
	python3 bench/web.py $(WEBBUILD) $(BUILD)

# The lint, everything, then everything again with the sanitizers (less
# the rate checks, which they slow down), then a short fuzzing run over the
# committed corpora.
test: configure configure-san configure-fuzz
	$(MAKE) --no-print-directory lint
	cd $(BUILD) && ctest --output-on-failure --no-tests=error
	cd $(SANBUILD) && ctest --output-on-failure --no-tests=error -LE timing
	cd $(FUZZBUILD) && ctest --output-on-failure --no-tests=error

# The sine against MPFR on every argument the synthesis forms for the grid
# of frequencies and speeds, and on millions more (see tests/sine_sweep.cpp).
test-sine: configure
	./$(BUILD)/tests/sine_sweep

# The unit tests, a dump of the tables and frames compared with this build's,
# and one run of the program, for arm64, armhf and i386 with Debian's cross
# toolchains and qemu-user. Adds those architectures to dpkg and installs
# their packages first (see tools/cross-setup.sh).
test-cross: configure
	tools/test-cross.sh $(BUILD) $(JOBS)

# Fuzz each target for FUZZ_SECONDS on JOBS workers (both at once with
# make -j2 fuzz), then fold what was found into its committed corpus. The
# workers are whole processes that share their finds through the corpus
# folder; each one's log, with its executions a second, is in logs_TARGET.
FUZZ_TARGETS := dialogue render
fuzz_corpus_dialogue := fuzz/corpus
fuzz_corpus_render := fuzz/corpus_render
# Big inputs (fifteen waves) cost many small ones: weigh inputs by their speed.
fuzz_flags := -entropic_scale_per_exec_time=1
fuzz_flags_dialogue := $(fuzz_flags) -dict=$(CURDIR)/fuzz/dialogue.dict
fuzz_flags_render := $(fuzz_flags)
.PHONY: $(FUZZ_TARGETS:%=fuzz-%)
fuzz: $(FUZZ_TARGETS:%=fuzz-%)
$(FUZZ_TARGETS:%=fuzz-%): fuzz-%: configure-fuzz
	rm -rf $(FUZZBUILD)/logs_$*
	mkdir -p $(FUZZBUILD)/found_$* $(FUZZBUILD)/logs_$*
	cd $(FUZZBUILD)/logs_$* && ASAN_OPTIONS=detect_leaks=0 ../fuzz/fuzz_$* -jobs=$(JOBS) -workers=$(JOBS) \
	    -timeout=10 $(fuzz_flags_$*) -max_total_time=$(FUZZ_SECONDS) ../found_$* $(CURDIR)/$(fuzz_corpus_$*)
	grep -h DONE $(FUZZBUILD)/logs_$*/fuzz-*.log
	ASAN_OPTIONS=detect_leaks=0 ./$(FUZZBUILD)/fuzz/fuzz_$* -merge=1 $(fuzz_flags_$*) \
	    $(fuzz_corpus_$*) $(FUZZBUILD)/found_$*

# The real program with fifteen waves for SOAK_SECONDS: resident memory
# flat after the first frames, frames still paced at the end, clean Esc.
SOAK_SECONDS ?= 600
.PHONY: soak
soak: configure
	RIPPLES_BINARY=$(BUILD)/ripples python3 tools/soak.py $(SOAK_SECONDS)

# Random files through Allegro's configuration reader alone, under a time
# limit, against the program's check: every file the reader spins on must be
# one the program refuses.
CONFIG_FUZZ_FILES ?= 800
.PHONY: fuzz-config
fuzz-config: configure
	python3 tools/config_fuzz.py $(BUILD)/ripples $(CONFIG_FUZZ_FILES)

# The frame's cost, fast against plain and against the memory floor.
bench: configure-build
	./$(BUILD)/bench/bench_render

# Whole-process CPU while animating, beside a static-frame floor and the
# frame written anew each tick; then the time to the first whole picture;
# then, for information, the Windows program under Wine where make
# test-windows has left its build and prefix.
cpu: configure-bench
	python3 bench/cpu.py $(BUILD)
	python3 bench/first_picture.py $(BUILD)
	[ ! -f $(WINBUILD)/wineprefix/system.reg ] || WINEPREFIX=$(CURDIR)/$(WINBUILD)/wineprefix python3 bench/cpu_wine.py $(WINBUILD)

# Pictures of the real program for the README, into docs/.
screenshots: configure-bench
	python3 tools/screenshots.py $(BUILD)/ripples

# The Debian package, ./ripples_<version>_<arch>.deb, with the unit tests run
# (DEB_BUILD_OPTIONS=nocheck skips them). It is built from a copy of the
# tree's files in $(DEBBUILD)/ (those git tracks or would add, so no build
# directories), as dpkg-buildpackage writes beside the tree it builds.
DEBBUILD ?= build-deb
DEB_PACKAGES := $(BUILD_PACKAGES) dpkg-dev debhelper
deb:
	$(call install_missing,$(DEB_PACKAGES))
	rm -rf $(DEBBUILD) && mkdir -p $(DEBBUILD)/ripples
	git ls-files -z --cached --others --exclude-standard | \
	    tar --null --ignore-failed-read -T - -cf - | tar -xf - -C $(DEBBUILD)/ripples
	cd $(DEBBUILD)/ripples && DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" \
	    dpkg-buildpackage -b -us -uc
	cp $(DEBBUILD)/ripples_*.deb .

# The source package built as Debian's builders build it, in a fresh Debian 12
# chroot (mmdebstrap) with nothing but build-essential, lintian and what
# debian/control declares, then lintian there; the results in
# $(CLEANROOM)/out. The downloaded packages are kept in $(CLEANROOM)/apt-cache.
CLEANROOM ?= build-clean-room
CLEANROOM_PACKAGES := mmdebstrap dpkg-dev uidmap git
.PHONY: deb-clean-room
deb-clean-room:
	$(call install_missing,$(CLEANROOM_PACKAGES))
	tools/deb-clean-room.sh $(CURDIR)/$(CLEANROOM) $(JOBS)

# The picture of the Windows program under Wine for the README, docs/windows.png.
.PHONY: screenshot-windows
screenshot-windows: windows
	WINEPREFIX=$(CURDIR)/$(WINBUILD)/wineprefix python3 tools/windows_screenshot.py $(WINBUILD)/ripples.exe

# The picture of the page for the README, docs/web.png, from headless Chromium.
screenshot-web: web
	python3 tools/web_screenshot.py $(WEBBUILD)

# The icons in data/icons/, from a frame of the real program under Xvfb.
icon: configure-bench
	python3 tools/icon.py $(BUILD)/ripples

install: program
	cmake --install $(RUNBUILD) --prefix $(PREFIX)

# The README's table of options, from doc/options.txt (as --help's list and
# the manual page are made by the build).
.PHONY: readme-options
readme-options:
	python3 tools/options_doc.py readme doc/options.txt README.md

# Formatting, clang's warnings (the build is gcc's), clang-tidy and cppcheck
# over the program's sources.
lint: configure
	python3 tools/clang_warnings.py $(BUILD) $(JOBS)
	clang-format --dry-run -Werror src/*/*.cpp src/*/*.h web/*.cpp web/*.h tests/*.cpp tests/*.h bench/*.cpp fuzz/*.cpp
	clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*' src/core/*.cpp src/desktop/*.cpp src/x11/*.cpp
	clang-tidy --quiet --warnings-as-errors='*' web/*.cpp -- -std=c++20 -I src # built by emcc, not in $(BUILD)
	cppcheck --error-exitcode=1 --quiet --inline-suppr --std=c++20 --language=c++ \
	    --enable=warning,style,performance,portability \
	    -I src src/core/*.cpp src/desktop/*.cpp src/x11/*.cpp web/*.cpp
	cppcheck --error-exitcode=1 --quiet --inline-suppr --std=c++20 --language=c++ \
	    --enable=warning,style,performance,portability -D_WIN32 \
	    -I src src/windows/*.cpp

# The Windows sources through clang-tidy, with the Windows build's commands
# and mingw-w64's C++ headers (run by test-windows, once that build exists).
MINGW_GCC = /usr/lib/gcc/x86_64-w64-mingw32/$(shell x86_64-w64-mingw32-g++-posix -dumpversion)
.PHONY: lint-windows
lint-windows: windows
	clang-tidy -p $(WINBUILD) --quiet --warnings-as-errors='*' --extra-arg=--target=x86_64-w64-mingw32 \
	    --extra-arg=-nostdinc++ --extra-arg=-isystem$(MINGW_GCC)/include/c++ \
	    --extra-arg=-isystem$(MINGW_GCC)/include/c++/x86_64-w64-mingw32 \
	    --extra-arg=-isystem$(MINGW_GCC)/include/c++/backward src/windows/*.cpp

# $(BUILD) with the tests and benchmarks: with everything the tests need
# (configure), or with only what the benchmarks need (configure-build for
# make bench, configure-bench for the benchmarks and pictures of the real
# program).
define configure_build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRIPPLES_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
endef
.PHONY: configure-build configure-bench
configure: test-deps
	$(configure_build)
configure-build:
	$(call install_missing,$(BUILD_PACKAGES))
	$(configure_build)
configure-bench:
	$(call install_missing,$(BENCH_PACKAGES))
	$(configure_build)

deps:
	$(call install_missing,$(RUN_PACKAGES))

# The package lists, one tier a line, as the README quotes them.
.PHONY: packages
packages:
	@echo "run: $(RUN_PACKAGES)"
	@echo "build: $(filter-out $(RUN_PACKAGES),$(BUILD_PACKAGES))"
	@echo "bench: $(filter-out $(BUILD_PACKAGES),$(BENCH_PACKAGES))"
	@echo "test: $(filter-out $(BENCH_PACKAGES),$(TEST_PACKAGES))"

# puppeteer-core, which drives Debian's firefox-esr for the page's tests, from
# npm's registry as tests/firefox/package-lock.json pins it (no browser with it).
FIREFOX_DRIVER := tests/firefox/node_modules/puppeteer-core
test-deps:
	$(call install_missing,$(TEST_PACKAGES))
	@[ -d $(FIREFOX_DRIVER) ] || { command -v npm >/dev/null || $(SUDO) apt-get install -y -q npm; \
	    cd tests/firefox && npm ci --no-audit --no-fund; }

configure-san: test-deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIPPLES_SANITIZE=ON
	cmake --build $(SANBUILD) -j $(JOBS)

configure-fuzz: test-deps
	CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DRIPPLES_FUZZ=ON -DRIPPLES_TESTS=OFF
	cmake --build $(FUZZBUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RUNBUILD) $(SANBUILD) $(FUZZBUILD) $(WEBBUILD) build-cross $(WINBUILD) $(CLEANROOM)
