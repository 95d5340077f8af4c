# The two set-up commands: `make run` opens the window, `make test` runs every test.
BUILD_DIR ?= build

.PHONY: run test build

run: build
	@if [ -z "$${DISPLAY:-}" ]; then \
		echo "tarnel needs an X display, and DISPLAY is not set" >&2; exit 1; fi
	./$(BUILD_DIR)/tarnel

# The tests need GoogleTest on top of what the program needs.
test: DEPS = test
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error

build:
	sh scripts/install-deps $(DEPS)
	cmake -S . -B $(BUILD_DIR)
	cmake --build $(BUILD_DIR) --parallel
