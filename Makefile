# vekmc1: a full-screen Morse code trainer.
#   make run    install what is missing, build, start the program (ARGS="..." for its command line)
#   make test   install what is missing, check the layout and that includes follow the arrows
#               of src/layers.txt, build with the sanitizers, run every test (the fuzz
#               targets' kept corpus replayed among them), then the same under ThreadSanitizer
#               (make tsan alone)
#   make format lay out every C++ file as .clang-format says
#   make bench  build for speed, measure the figures in bench/results.md beside the peers;
#               fails naming any goal missed
#   make install [PREFIX=/usr/local] [DESTDIR=...]
#   make deb    build the Debian package vekmc1_VERSION_ARCH.deb here (checked with lintian)
#   make fuzz   build the libFuzzer targets with clang, run each FUZZ_SECONDS (default 60)

PREFIX ?= /usr/local
BUILD := build
TEST_BUILD := build-test
TSAN_BUILD := build-tsan
BENCH_BUILD := build-bench
FUZZ_BUILD := build-fuzz
DEB_BUILD := build-deb
FUZZ_SECONDS ?= 60
JOBS := $(shell nproc 2>/dev/null || echo 2)

# What building the program needs; the tests, the benchmarks and the fuzz targets need more.
PACKAGES := g++ cmake pkg-config libncurses-dev portaudio19-dev libpulse-dev libsndfile1-dev
TEST_PACKAGES := libgtest-dev libgmock-dev tmux clang-format
# The benchmarks' sound server, and the peers they measure vekmc1 against: cw, cwcp and qrq
# for the live sound, ebook2cw for the rendered files, multimon-ng and morse2ascii for the
# decoder of sending practice.
BENCH_PACKAGES := libbenchmark-dev tmux pulseaudio pulseaudio-utils alsa-utils libasound2-plugins \
                  python3 time cw cwcp qrq ebook2cw multimon-ng morse2ascii
# The package builds and runs the unit tests too, unless DEB_BUILD_OPTIONS holds nocheck.
DEB_PACKAGES := build-essential dpkg-dev debhelper fakeroot lintian libgtest-dev libgmock-dev
FUZZ_PACKAGES := clang libgtest-dev
# libFuzzer and the sanitizers' runtime come in a package named after clang's major version.
CLANG_RUNTIME := libclang-rt-$$(clang -dumpversion | cut -d. -f1)-dev

# The C++ files whose layout .clang-format settles: those git tracks, or all of them outside
# a git checkout.
CXX_FILES := { git ls-files -z -- '*.cpp' '*.h' 2>/dev/null || \
               find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0; }

.PHONY: all deps test-deps bench-deps build run test tsan format check-format check-includes \
        bench fuzz install deb clean

all: build

# Installs the missing Debian packages when run as root; otherwise prints the line to run.
define install-missing
	@missing=""; \
	if command -v dpkg-query >/dev/null 2>&1; then \
	  for package in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$package 2>/dev/null | grep -q '^install ok installed' \
	      || missing="$$missing $$package"; \
	  done; \
	else \
	  echo "No dpkg here: make sure these are installed: $(1)"; \
	fi; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "These packages are missing. Install them with:"; \
	    echo "  sudo apt-get update && sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

test-deps:
	$(call install-missing,$(PACKAGES) $(TEST_PACKAGES))

bench-deps:
	$(call install-missing,$(PACKAGES) $(BENCH_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVEKMC1_TESTS=OFF -DVEKMC1_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/vekmc1 $(ARGS)

test: test-deps check-format check-includes
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEKMC1_SANITIZE=ON -DVEKMC1_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory tsan

# The threads under ThreadSanitizer, in a build of their own: the stress test of the tone
# queue, and the real binary in the end-to-end tests with its output threads.
tsan: test-deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEKMC1_SANITIZE_THREAD=ON -DVEKMC1_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	$(call install-missing,clang-format)
	$(CXX_FILES) | xargs -0 clang-format -i

check-format: test-deps
	@$(CXX_FILES) | xargs -0 clang-format --dry-run -Werror \
	  || { echo "Some C++ files are not laid out as .clang-format says: run make format"; exit 1; }

# Includes across the folders of src/ follow the arrows of src/layers.txt, and no others.
check-includes:
	@.ci/check-includes

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVEKMC1_TESTS=OFF -DVEKMC1_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	status=0; bench/run-benchmarks $(BENCH_BUILD) || status=$$?; \
	  bench/render_speed.py $(BENCH_BUILD) || status=$$?; exit $$status

# Each target runs under AddressSanitizer and UndefinedBehaviorSanitizer; its corpus is kept
# in fuzz/corpus/TARGET, and a crashing input lands in $(FUZZ_BUILD)/crashes.
fuzz:
	$(call install-missing,$(PACKAGES) $(FUZZ_PACKAGES))
	$(call install-missing,$(CLANG_RUNTIME))
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVEKMC1_FUZZ=ON -DVEKMC1_TESTS=OFF -DVEKMC1_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# dpkg-buildpackage writes beside the source tree, so it builds a copy of the tree inside
# $(DEB_BUILD); the package is copied out to the top of the source folder.
deb:
	$(call install-missing,$(PACKAGES) $(DEB_PACKAGES))
	rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/vekmc1
	tar -cf - --exclude=./.git --exclude='./build*' --exclude='./vekmc1_*.deb' . \
	  | tar -xf - -C $(DEB_BUILD)/vekmc1
	cd $(DEB_BUILD)/vekmc1 && DEB_BUILD_OPTIONS=parallel=$(JOBS) dpkg-buildpackage -b -us -uc
	rm -f vekmc1_*.deb
	cp $(DEB_BUILD)/vekmc1_*.deb .
	if command -v lintian >/dev/null 2>&1; then lintian --fail-on error vekmc1_*.deb; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
