# make run   - install what is missing, build, start Vorpel
# make test  - install what is missing, build, run every test
# make build - build only (into build/)
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench install package clean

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

# PREFIX defaults to ~/.local (see scripts/install.sh); DESTDIR stages the install elsewhere.
install: build
	PREFIX="$(PREFIX)" DESTDIR="$(DESTDIR)" BUILD_DIR="$(BUILD_DIR)" ./scripts/install.sh

# A Debian package (vorpel_VERSION_ARCH.deb) in the build folder.
package: deps build
	cd $(BUILD_DIR) && cpack -G DEB

bench: deps build
	./bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
