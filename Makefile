# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
# Optimised, without debug information: the test programs link the libraries
# statically, and with debug information the tree outgrows a small disk.
# Add -DCMAKE_BUILD_TYPE=RelWithDebInfo for a debugger.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release '-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG'
JOBS ?= $(shell nproc)

# Test tool: the whole suite on a second build tree built with
# AddressSanitizer and UndefinedBehaviorSanitizer (cmake/VennickSanitize.cmake).
SANITIZE_BUILD_DIR ?= build-sanitize
# Test tool: ThreadSanitizer on a third tree, for the tests of report/,
# charts/, data/, the updater, tessaly and the three report roads (the
# label pruebas_hilos). The build
# runs picture generators built with it: only our own code's accesses are
# judged there too (cmake/VennickSanitize.cmake says why).
THREAD_BUILD_DIR ?= build-thread

.PHONY: run test build programs bootstrap configure install-step clean format test-sanitize test-thread

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); \
	fi

# Everything, the tests too.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# What the programs need at run time, no test (the target `programas`).
programs: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target programas

install-step: programs
	@$(BUILD_DIR)/programs/install/vennick-install --installdir "$(abspath $(BUILD_DIR))/installation"

run: install-step
	@scripts/run-program halvex $(BUILD_DIR)

# A test that fails beside the others runs again alone, once (scripts/run-tests).
test: build
	@VENNICK_TEST_RETRY=1 scripts/run-tests $(BUILD_DIR)

test-sanitize: bootstrap
	@if [ ! -f $(SANITIZE_BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DVENNICK_SANITIZE=ON; \
	fi
	@cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	@scripts/run-tests $(SANITIZE_BUILD_DIR)

test-thread: bootstrap
	@if [ ! -f $(THREAD_BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(THREAD_BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DVENNICK_SANITIZE_THREAD=ON; \
	fi
	@TSAN_OPTIONS=ignore_noninstrumented_modules=1:die_after_fork=0 cmake --build $(THREAD_BUILD_DIR) -j $(JOBS) --target pruebas_hilos
	@scripts/run-tests $(THREAD_BUILD_DIR) -L pruebas_hilos

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
