# Quick start: `make run` builds and starts the program; `make test` builds
# and runs the whole test suite (unit, end-to-end, and again under the
# address and undefined-behaviour sanitizers). Both install what is missing.
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
WEB_PAGE = $(abspath $(WEB_BUILD))/gyroglyphicon.html
# Debian's emscripten finds its JavaScript optimiser's modules there.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs$${NODE_PATH:+:$$NODE_PATH}
WEB_TEST_MODULES = tests/web/node_modules/.package-lock.json
JOBS ?= $(shell nproc)

.PHONY: run test build deps test-deps deb-deps unit e2e sanitize bench install deb clean web web-deps

run: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGYRO_TESTS=OFF -DGYRO_BENCHMARKS=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target gyroglyphicon
	@# The program ends with status 1 after a normal run: not a failure of make.
	$(BUILD)/gyroglyphicon || [ $$? -eq 1 ]

deps:
	@tools/install-deps

test-deps:
	@tools/install-deps test

deb-deps:
	@tools/install-deps deb

build: test-deps web $(WEB_TEST_MODULES)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGYRO_TESTS=ON -DGYRO_BENCHMARKS=ON \
	  -DGYRO_WEB_PAGE=$(WEB_PAGE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize

# The program in a web page: one HTML file, opened from disk or served.
web: web-deps
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(WEB_PAGE)"

web-deps:
	@tools/install-deps web

# puppeteer-core for the browser tests, as the lock file has it; it drives
# Debian's Chromium and never downloads a browser of its own.
$(WEB_TEST_MODULES): tests/web/package.json tests/web/package-lock.json
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error

# The whole suite again, the program built with ASan and UBSan (the fuzzer
# makes its own sanitized build, so it runs only in the plain one).
sanitize: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGYRO_SANITIZE=ON -DGYRO_TESTS=ON -DGYRO_BENCHMARKS=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# A long run of the dialogue fuzzer (an hour, or FUZZ_SECONDS); what it
# finds stays in $(BUILD)/fuzz/corpus, a failing input in $(BUILD)/fuzz/artifacts.
.PHONY: fuzz
fuzz: test-deps
	tests/fuzz/run.sh $(BUILD)/fuzz $${FUZZ_SECONDS:-3600}

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done
	@echo "== the web page against the native rate"
	node bench/web/page_bench.js --page $(WEB_PAGE) --render $(BUILD)/gyroglyphicon-render

# The programs and their data only, from the build packages alone:
# `make install PREFIX=$$HOME/.local`, `make install DESTDIR=/tmp/stage`.
PREFIX ?= /usr/local
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGYRO_TESTS=OFF -DGYRO_BENCHMARKS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, in $(DEB_BUILD): the programs in /usr/games, built
# with Debian's hardening flags, all of them.
DEB_BUILD ?= build-deb
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
# The web page goes in too, for the replay tool's --gallery to copy.
deb: deb-deps web
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGYRO_TESTS=OFF -DGYRO_BENCHMARKS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DGYRO_DEBIAN_FILES=ON \
	  -DGYRO_WEB_PAGE=$(WEB_PAGE) >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DEB_BUILD) $(WEB_BUILD)
