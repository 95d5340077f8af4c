# The two set-up commands: `make run` opens the window, `make test` runs every test.
# The others: `make screenshot`, `make demo`, `make package`, `make bench`,
# `make soak-saver`, `make fuzz` and `make lint`; `make arm64` and
# `make windows` cross-build the arm64 program and its package, and the
# Windows program and its packages; `make web` builds the web page.
# `make screenshot`, `make demo`, `make bench` and `make soak-saver` write over
# files kept in the repository: docs/tarnel.png, docs/tarnel-demo.gif and the
# tables in docs/performance.md.
BUILD_DIR ?= build
ARM64_DIR ?= build-arm64
WINDOWS_DIR ?= build-windows
WEB_DIR ?= build-web
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60
SOAK_CYCLES ?= 100
# The machine's cores: each build compiles on JOBS of them, and each CTest
# run runs that many tests side by side. make test, which builds the
# platforms side by side, gives each build its share.
CORES := $(shell nproc 2>/dev/null || echo 2)
JOBS ?= $(CORES)
CTEST = ctest --parallel $(CORES) --output-on-failure --no-tests=error

.PHONY: run test test-linux test-linux-native test-linux-sanitize build sanitize-build screenshot demo package bench soak-saver fuzz lint arm64 test-arm64 \
	windows test-windows test-wayland web test-web

# The display is checked first, so that without one nothing is installed or built.
run:
	@sh scripts/require-display
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/tarnel

# Every test: the Linux suite and the other platforms', side by side. Every
# platform's packages are installed at once, and the native build is made
# first, on every core, for every platform's tests run its window tests. Then
# the sanitizer build and the three cross builds share the cores, and each
# platform's tests start once its own build is done. The output of each
# comes whole, once it is done; make goes on with the others when one fails.
test:
	sh scripts/install-deps test wayland arm64 windows web
	@$(MAKE) --no-print-directory build DEPS=test CMAKE_FLAGS=-DTARNEL_BENCH=ON
	@echo "make test: building and testing the platforms side by side; each one's output follows once it is done"
	@$(MAKE) --no-print-directory -j -k --output-sync=recurse JOBS=$$((($(CORES) + 3) / 4)) \
		test-linux test-wayland test-arm64 test-windows test-web

# The Linux suite: the main build's (logic, real window, install, package,
# lint), and the logic, the soak, a short fuzz run and the lint of a clang
# build under the sanitizers; the two side by side under make -j.
test-linux: DEPS = test
# The benchmarks are built too, so that they compile and the lint reads them.
test-linux: CMAKE_FLAGS = -DTARNEL_BENCH=ON
test-linux: test-linux-native test-linux-sanitize
test-linux-native: build
	cd $(BUILD_DIR) && $(CTEST) -LE wayland
test-linux-sanitize: sanitize-build
	cd $(SANITIZE_DIR) && $(CTEST)

# $(call if_tools,PLATFORM,TESTS,TOOLS,COMMAND) runs COMMAND when every one of
# the platform's TOOLS is there; otherwise require-tools names its TESTS as
# skipped, which fails the run when CI is set.
if_tools = @status=0; sh scripts/require-tools $(1) "$(2)" $(3) || status=$$?; \
	if [ $$status -eq 0 ]; then $(4); elif [ $$status -ne 1 ]; then exit $$status; fi

# $(call cross_tests,PLATFORM,TESTS,TOOLS,VARIABLE,BUILD_DIR): where the tools
# are there, builds the platform (make PLATFORM) with VARIABLE, its CMake
# flags, naming the native build's window tests, which its own tests run
# against its program, and then runs its tests in BUILD_DIR.
host_tests = -DTARNEL_HOST_TESTS=$(abspath $(BUILD_DIR))/tests/window
cross_tests = $(call if_tools,$(1),$(2),$(3), \
	$(MAKE) $(1) $(4)="$($(4)) $(host_tests)" && cd $(5) && $(CTEST))

# The arm64 program and tarnel_<version>_arm64.deb in $(ARM64_DIR)/; cpack
# under umask 022, as for make package.
arm64:
	sh scripts/install-deps arm64
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-arm64.cmake $(CMAKE_FLAGS)
	cmake --build $(ARM64_DIR) --parallel $(JOBS)
	cd $(ARM64_DIR) && umask 022 && cpack -G DEB

# The arm64 tests, under qemu: the logic tests, the package, the screen
# saver's refusals, and the first picture of the program and of the saver,
# checked by the native build's picture test. Reported skipped, by
# name, where the tools cannot be had.
ARM64_TESTS = puzzle_test solver_test animation_test shell_test load_values_test saver_test monitors_test saver_options_test package reproducible first_picture \
	saver_refusals saver_first_picture
ARM64_TOOLS = aarch64-linux-gnu-g++ aarch64-linux-gnu-strip qemu-aarch64 dpkg-shlibdeps lintian Xvfb git
test-arm64: DEPS = test
test-arm64: build
	sh scripts/install-deps arm64
	$(call cross_tests,arm64,$(ARM64_TESTS),$(ARM64_TOOLS),CMAKE_FLAGS,$(ARM64_DIR))

# The Windows program, tarnel.exe, its screen saver tarnel.scr, its zip and
# its installer, in $(WINDOWS_DIR)/; cpack under umask 022, as for the .deb.
windows:
	sh scripts/install-deps windows
	cmake -S . -B $(WINDOWS_DIR) --toolchain cmake/toolchain-windows-x86_64.cmake $(WINDOWS_CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) --parallel $(JOBS)
	cd $(WINDOWS_DIR) && umask 022 && cpack -G "ZIP;NSIS"

# The Windows tests, under Wine; reported skipped, by name, where the tools
# cannot be had: the logic tests, the native build's window tests against
# tarnel.exe and tarnel.scr, and the programs and their packages.
WINDOWS_TESTS = puzzle_test solver_test animation_test shell_test load_values_test saver_test monitors_test scr_command_test scr_speed_test \
	wine_window_test wine_picture_test wine_load_test wine_waits_test wine_scale_144_test wine_scale_192_test \
	wine_scale_192_small_screen_test wine_saver_fullscreen_test wine_saver_preview_test \
	wine_saver_settings_test wine_saver_speed_test wine_saver_fullscreen_192_test wine_saver_monitors_test \
	windows-program windows-zip windows-freeglut-source windows-installer windows-reproducible
WINDOWS_TOOLS = x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump makensis rsvg-convert icotool wrestool \
	wine wineserver flock Xvfb xdotool import unzip git python3
# The window tests come from the native build, as make test-linux builds it.
test-windows: DEPS = test
test-windows: CMAKE_FLAGS = -DTARNEL_BENCH=ON
test-windows: build
	sh scripts/install-deps windows
	$(call cross_tests,windows,$(WINDOWS_TESTS),$(WINDOWS_TOOLS),WINDOWS_CMAKE_FLAGS,$(WINDOWS_DIR))

# The web page in $(WEB_DIR)/: tarnel.html, one file that plays on its own;
# the folder tarnel-<version>-web/ for a web server, and its zip. Optimised
# for size.
web:
	sh scripts/install-deps web
	cmake -S . -B $(WEB_DIR) --toolchain cmake/toolchain-web.cmake -DCMAKE_BUILD_TYPE=MinSizeRel $(WEB_CMAKE_FLAGS)
	cmake --build $(WEB_DIR) --parallel $(JOBS)

# The web tests: the logic tests under node; the native build's window tests
# against the page in Chromium; the page's own tests in Chromium and WebKit,
# and its picture and keys in Firefox. Reported skipped, by name, where the
# tools cannot be had.
WEB_TESTS = puzzle_test solver_test animation_test shell_test load_values_test saver_test monitors_test \
	chromium_window_test chromium_picture_test chromium_load_test chromium_scale2_window_test \
	chromium_scale1_5_window_test page_test screens_test firefox_test app_test saver_page_test saver_firefox_test page_size_test \
	webkit_test
WEB_TOOLS = emcc node chromium chromedriver firefox-esr WebKitWebDriver python3 Xvfb xdotool import xwininfo setpriv
test-web: DEPS = test
test-web: CMAKE_FLAGS = -DTARNEL_BENCH=ON
test-web: build
	sh scripts/install-deps web
	$(call cross_tests,web,$(WEB_TESTS),$(WEB_TOOLS),WEB_CMAKE_FLAGS,$(WEB_DIR))

# The window tests once more, in the XWayland of a weston, as on a Wayland
# desktop; reported skipped, by name, where weston or XWayland cannot be had.
WAYLAND_TESTS = wayland_window_test wayland_picture_test wayland_load_test wayland_scale_test
WAYLAND_TOOLS = weston Xwayland Xvfb
test-wayland: DEPS = test
test-wayland: CMAKE_FLAGS = -DTARNEL_BENCH=ON
test-wayland: build
	sh scripts/install-deps wayland
	$(call if_tools,wayland,$(WAYLAND_TESTS),$(WAYLAND_TOOLS), \
		cd $(BUILD_DIR) && $(CTEST) -L wayland)

build:
	sh scripts/install-deps $(DEPS)
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

sanitize-build: build
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_CXX_COMPILER=clang++ -DTARNEL_SANITIZE=ON \
		-DTARNEL_LINTED_BUILD=$(abspath $(BUILD_DIR))
	cmake --build $(SANITIZE_DIR) --parallel $(JOBS)

screenshot: DEPS = demo
screenshot: build
	sh scripts/screenshot $(BUILD_DIR)/tarnel docs/tarnel.png

demo: DEPS = demo
demo: build
	sh scripts/demo $(BUILD_DIR)/tarnel docs/tarnel-demo.gif

package: DEPS = package
# cpack gives the members of the .deb the modes that the umask leaves them.
package: build
	cd $(BUILD_DIR) && umask 022 && cpack -G DEB

bench:
	sh scripts/install-deps bench windows web
	sh scripts/bench

# The Linux screen saver through SOAK_CYCLES whole cycles at speed 20 (100,
# about an hour; make test runs four): its memory, descriptors and X
# resources, which must not grow, in a table written into docs/performance.md.
soak-saver: DEPS = test
soak-saver: build
	sh scripts/soak-saver $(BUILD_DIR) $(SOAK_CYCLES)

fuzz: DEPS = test
fuzz: sanitize-build
	sh scripts/fuzz $(SANITIZE_DIR) $(FUZZ_SECONDS)

lint: DEPS = test
lint: CMAKE_FLAGS = -DTARNEL_BENCH=ON
lint: sanitize-build
	sh scripts/lint $(BUILD_DIR)
	sh scripts/lint $(SANITIZE_DIR) $(BUILD_DIR)
