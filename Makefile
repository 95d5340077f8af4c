# The two set-up commands: `make run` opens the window, `make test` runs every test.
# The others: `make screenshot`, `make demo`, `make package`, `make bench`,
# `make fuzz` and `make lint`. `make screenshot`, `make demo` and `make bench`
# write over files kept in the repository: docs/tarnel.png,
# docs/tarnel-demo.gif and the table in docs/performance.md.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_SECONDS ?= 60

.PHONY: run test test-linux build sanitize-build screenshot demo package bench fuzz lint

# The display is checked first, so that without one nothing is installed or built.
run:
	@sh scripts/require-display
	@$(MAKE) --no-print-directory build
	./$(BUILD_DIR)/tarnel

# Every test: the Linux suite, then the other platforms'.
test: test-linux

# The Linux suite: the main build's (logic, real window, install, package,
# lint), then the logic, the soak, a short fuzz run and the lint of a clang
# build under the sanitizers.
test-linux: DEPS = test
# The benchmarks are built too, so that they compile and the lint reads them.
test-linux: CMAKE_FLAGS = -DTARNEL_BENCH=ON
test-linux: build sanitize-build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error
	cd $(SANITIZE_DIR) && ctest --output-on-failure --no-tests=error

build:
	sh scripts/install-deps $(DEPS)
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR) --parallel

sanitize-build: build
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_CXX_COMPILER=clang++ -DTARNEL_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) --parallel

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
	sh scripts/install-deps bench
	sh scripts/bench

fuzz: DEPS = test
fuzz: sanitize-build
	sh scripts/fuzz $(SANITIZE_DIR) $(FUZZ_SECONDS)

lint: DEPS = test
lint: CMAKE_FLAGS = -DTARNEL_BENCH=ON
lint: sanitize-build
	sh scripts/lint $(BUILD_DIR)
	sh scripts/lint $(SANITIZE_DIR)
