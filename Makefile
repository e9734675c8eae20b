# Front door: `make run` builds and starts the program, `make test` builds
# and runs every test.  Both install the Debian packages they need first.
BUILD    ?= build
SANBUILD ?= build-san
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all configure build run test test-unit test-san bench deps-run deps-test clean

all: build

deps-run:
	@scripts/deps.sh run

deps-test:
	@scripts/deps.sh test

configure:
	@cmake -S . -B $(BUILD) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target ortelcraft
	XAPPLRESDIR=$(CURDIR)/share/ $(BUILD)/bin/ortelcraft

# Unit and display tests, then the display-free code again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps-test
	@$(MAKE) --no-print-directory test-unit test-san

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SANBUILD)/CMakeCache.txt:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DORTEL_SANITIZE=ON -DORTEL_WITH_X=OFF -DORTEL_BENCH=OFF

test-san: $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps-test build
	$(BUILD)/bin/snmp_bench
	XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/views_bench --devices 1000 --rounds 5
	$(BUILD)/bin/snmp_memory

clean:
	rm -rf $(BUILD) $(SANBUILD)
