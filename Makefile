# Two commands do all the set-up on a fresh Debian machine:
#   make run    installs what is missing, builds, starts the game
#   make test   the same set-up, then the whole test suite
BUILD ?= build
# The same suite once more under AddressSanitizer and UBSan.
SANITIZE_BUILD ?= $(BUILD)-asan
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

# Any sanitizer report stops the program that made it and fails its test.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The fuzz targets, built with clang: a short run of each in make test, a
# longer one in make fuzz, and in make fuzz-long every target at once, one
# process each, for FUZZ_LONG_SECONDS (half an hour unless told).
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 4
FUZZ_LONG_SECONDS ?= 1800

# The long soak: random games on the headless host (make soak).
SOAK_GAMES ?= 10000
SOAK_SEED ?= 1

# The browser build: a static folder of the page in $(WEB_BUILD)/site.
WEB_BUILD ?= $(BUILD)-web
WEB_PORT ?= 8000
# The Windows edition, cross-built with mingw-w64: the zip in
# $(WINDOWS_BUILD), the libraries it links built once into
# $(WINDOWS_BUILD)/libraries (kept until their Debian versions change).
WINDOWS_BUILD ?= $(BUILD)-windows
WINDOWS_LIBRARIES = $(abspath $(WINDOWS_BUILD))/libraries

# Debian's emscripten runs its JavaScript tools with the first node on
# PATH, which may not look in Debian's module folder.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

.PHONY: all setup setup-test setup-deb setup-web configure configure-test game build run test \
	test-sanitize fuzz fuzz-long soak install bench clean deb screenshots golden web web-run \
	setup-windows windows windows-test

all: build

# What building and running need, and what the tests need besides.
setup:
	@bash scripts/setup.sh build
setup-test:
	@bash scripts/setup.sh test
setup-deb:
	@bash scripts/setup.sh deb
setup-web:
	@bash scripts/setup.sh web
setup-windows:
	@bash scripts/setup.sh windows

# A first make run configures without the tests and benchmarks, whose
# libraries it does not install; make test turns them on in the same build.
QUIET_CMAKE = --log-level=WARNING
configure: setup
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(QUIET_CMAKE) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DMORLEX_BENCH=OFF >/dev/null
configure-test: setup-test
	@cmake -S . -B $(BUILD) $(QUIET_CMAKE) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DBUILD_TESTING=ON -DMORLEX_BENCH=ON >/dev/null

# The game alone: the binary and its data.
game: configure
	@cmake --build $(BUILD) -j $(JOBS) --target morlex -- --no-print-directory

build: configure-test
	@cmake --build $(BUILD) -j $(JOBS) -- --no-print-directory

# Arguments for the game: make run ARGS=--fullscreen
run: game
	$(BUILD)/morlex $(ARGS)

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit ctest.xml
	bash scripts/no_skipped_tests.sh $(BUILD)/ctest.xml
	$(MAKE) --no-print-directory windows-test
	$(MAKE) --no-print-directory test-sanitize
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) $(QUIET_CMAKE) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DMORLEX_SANITIZE=ON -DMORLEX_BENCH=OFF >/dev/null

test-sanitize: setup-test $(SANITIZE_BUILD)/CMakeCache.txt
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) -- --no-print-directory
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --output-junit ctest.xml
	bash scripts/no_skipped_tests.sh $(SANITIZE_BUILD)/ctest.xml

fuzz: setup-test
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-long: setup-test
	bash scripts/fuzz.sh --parallel $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS)

soak: build
	$(BUILD)/tests/soak --games=$(SOAK_GAMES) --seed=$(SOAK_SEED) --every=1000

# Into PREFIX, staged below DESTDIR when that is set.
install: game
	@cmake --build $(BUILD) -j $(JOBS) --target morlex_icons -- --no-print-directory
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built by dpkg-buildpackage from a copy of the
# checkout; the .deb lands in $(BUILD)/deb.
deb: setup-deb
	bash scripts/build-deb.sh $(BUILD)/deb

# The README's pictures, drawn again by the game from
# docs/screenshots/tour.script.
screenshots: build
	MORLEX_UPDATE_SCREENSHOTS=1 $(BUILD)/tests/test_screenshots

# The expected pictures of tests/golden, written again from what the game
# draws now where they differ, then checked once more. Each written file is
# named; look at it before committing it.
golden: build
	cd $(BUILD) && MORLEX_UPDATE_GOLDEN=1 ctest -L golden -j $(JOBS) --output-on-failure
	cd $(BUILD) && ctest -L golden -j $(JOBS) --output-on-failure
	@git status --short -- tests/golden || true

bench: build
	bash bench/run.sh $(BUILD)

# The page needs the icons that the desktop build draws.
$(WEB_BUILD)/CMakeCache.txt:
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(QUIET_CMAKE) -DCMAKE_BUILD_TYPE=Release \
		-DMORLEX_ICON_DIR=$(abspath $(BUILD))/icons >/dev/null

web: game setup-web $(WEB_BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS) --target morlex_icons -- --no-print-directory
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) -- --no-print-directory
	@echo "The page: $(WEB_BUILD)/site ($$(du -sk --apparent-size --exclude='*.gz' --exclude='*.br' $(WEB_BUILD)/site | cut -f1) KiB, and a gzip copy beside each file)"

# Compressed copies go to browsers that accept them.
web-run: web
	@echo "MORLEX in a browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	@python3 scripts/serve_site.py $(WEB_BUILD)/site --port $(WEB_PORT)

# The Windows program needs the icons that the desktop build draws.
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD) $(QUIET_CMAKE) \
	-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DMORLEX_WINDOWS_LIBRARIES=$(WINDOWS_LIBRARIES)/prefix \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORLEX_ICON_DIR=$(abspath $(BUILD))/icons -DMORLEX_BENCH=OFF

windows: game setup-windows
	@cmake --build $(BUILD) -j $(JOBS) --target morlex_icons -- --no-print-directory
	@JOBS=$(JOBS) bash scripts/windows_libraries.sh $(WINDOWS_LIBRARIES)
	@[ -f $(WINDOWS_BUILD)/CMakeCache.txt ] || $(WINDOWS_CONFIGURE) -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target morlex_zip -- --no-print-directory
	@echo "The Windows edition: $$(ls $(WINDOWS_BUILD)/morlex-*-windows.zip) ($$(du -k --apparent-size $(WINDOWS_BUILD)/morlex-*-windows.zip | cut -f1) KiB)"

# The unit tests and the window's tour under Wine, one Wine server for all.
windows-test: build setup-test
	@cmake --build $(BUILD) -j $(JOBS) --target morlex_icons -- --no-print-directory
	@JOBS=$(JOBS) bash scripts/windows_libraries.sh $(WINDOWS_LIBRARIES) test
	@$(WINDOWS_CONFIGURE) -DBUILD_TESTING=ON -DMORLEX_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) -- --no-print-directory
	bash tests/support/wine.sh run $(abspath $(WINDOWS_BUILD)) \
		ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) --output-junit ctest.xml
	bash scripts/no_skipped_tests.sh $(WINDOWS_BUILD)/ctest.xml

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD)
