# make run   - install what is missing, build, start Vorpel
# make test  - install what is missing, build, run every test
# make build - build only (into build/)
# make package - a Debian package, built in build-package/
# make test-sanitize - build into build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer,
#                      run every test there
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize bench install package clean

all: build

deps:
	./scripts/deps.sh

# The flags of the last configuration, kept in the build folder: when CMAKE_FLAGS differ from
# them (warnings as errors in CI on a reused folder), the stamp is rewritten while this file is
# read, so it is newer than build.ninja and cmake runs again with the new flags.
FLAGS_STAMP := $(BUILD_DIR)/cmake-flags.stamp
ifneq ($(file <$(FLAGS_STAMP)),flags:$(CMAKE_FLAGS))
$(shell mkdir -p $(BUILD_DIR))
$(file >$(FLAGS_STAMP),flags:$(CMAKE_FLAGS))
endif

$(BUILD_DIR)/build.ninja: $(FLAGS_STAMP)
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)
	@touch $@

configure: $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps build
	$(BUILD_DIR)/app/vorpel $(ARGS)

test: deps build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The sanitizers' settings, for the build too (the test lists are read by running each test
# program while it is built). Every finding ends the program with a failure; the files in
# tests/sanitize say what is left out and why.
SANITIZE_DIR ?= build-sanitize
SANITIZE_FILES := $(CURDIR)/tests/sanitize
SANITIZE_ENV := \
	ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(SANITIZE_FILES)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(SANITIZE_FILES)/ubsan.supp

# The benchmarks are left out: their figures mean nothing under the sanitizers.
test-sanitize: deps
	$(SANITIZE_ENV) $(MAKE) build BUILD_DIR=$(SANITIZE_DIR) \
		CMAKE_FLAGS="-DVORPEL_SANITIZE=ON -DVORPEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)"
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure -j $(JOBS)

# PREFIX defaults to ~/.local (see scripts/install.sh); DESTDIR stages the install elsewhere.
install: build
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" BUILD_DIR="$(BUILD_DIR)" ./scripts/install.sh

# A Debian package (vorpel_VERSION_ARCH.deb) in build-package/: a build of only what the package
# ships, without the tests and the benchmarks.
PACKAGE_DIR ?= build-package
package: deps
	$(MAKE) build BUILD_DIR=$(PACKAGE_DIR) \
		CMAKE_FLAGS="-DVORPEL_BUILD_TESTS=OFF -DVORPEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)"
	cd $(PACKAGE_DIR) && cpack -G DEB

bench: deps build
	./bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
