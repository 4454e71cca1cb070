# vekmc1: a full-screen Morse code trainer.
#   make run    install what is missing, build, start the program (ARGS="..." for its command line)
#   make test   install what is missing, build with the sanitizers, run every test
#   make bench  build for speed, measure the figures in bench/results.md beside the peers;
#               fails naming any goal missed
#   make install [PREFIX=/usr/local] [DESTDIR=...]
#   make fuzz   build the libFuzzer targets with clang, run each FUZZ_SECONDS (default 60)

PREFIX ?= /usr/local
BUILD := build
TEST_BUILD := build-test
BENCH_BUILD := build-bench
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
JOBS := $(shell nproc 2>/dev/null || echo 2)

PACKAGES := g++ cmake pkg-config libncurses-dev portaudio19-dev libpulse-dev libsndfile1-dev \
            libgtest-dev libgmock-dev tmux
# The benchmarks' sound server and the peers they measure vekmc1 against.
BENCH_PACKAGES := libbenchmark-dev pulseaudio pulseaudio-utils alsa-utils libasound2-plugins \
                  python3 cw cwcp qrq
FUZZ_PACKAGES := clang libclang-rt-14-dev cmake

.PHONY: all deps bench-deps build run test bench fuzz install clean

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

bench-deps:
	$(call install-missing,$(PACKAGES) $(BENCH_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVEKMC1_TESTS=OFF -DVEKMC1_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/vekmc1 $(ARGS)

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEKMC1_SANITIZE=ON -DVEKMC1_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: bench-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVEKMC1_TESTS=OFF -DVEKMC1_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run-benchmarks $(BENCH_BUILD)

# Each target runs under AddressSanitizer and UndefinedBehaviorSanitizer; its corpus is kept
# in fuzz/corpus/TARGET, and a crashing input lands in $(FUZZ_BUILD)/crashes.
fuzz:
	$(call install-missing,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
