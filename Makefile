# Front door: `make run` builds and starts the program, `make test` builds
# and runs every test.  Both install the Debian packages they need first.
BUILD    ?= build
SANBUILD ?= build-san
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all configure build run demo deps-demo test test-unit test-shuffled test-shuffled-unit test-san test-fuzz test-asan-all fuzz bench bench-views bench-tftp bench-startup bench-config deps-run deps-test clean

all: build

deps-run:
	@scripts/deps.sh run

deps-test:
	@scripts/deps.sh test

deps-demo:
	@scripts/deps.sh demo

configure:
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target ortelcraft
	XAPPLRESDIR=$(CURDIR)/share/ $(BUILD)/bin/ortelcraft

# The program on a private test LAN of three simulated devices of the sample
# types, with a scratch HOME (root: network namespaces; see scripts/demo.sh).
demo: deps-demo configure
	cmake --build $(BUILD) -j $(JOBS) --target ortelcraft ortel-devsim
	@scripts/demo.sh $(BUILD)/bin share

# Unit and display tests, then the display-free code again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps-test
	@$(MAKE) --no-print-directory test-unit test-shuffled-unit test-san test-fuzz

test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test program whole with its tests in shuffled order, under three
# seeds, then the whole suite in random order, so that no test passes only
# because of the one before it (tests/shuffled.sh; logs in
# $(BUILD)/shuffled-logs).  `make test` runs the cheap part of it, the
# display-free programs that ctest runs beside others (test-shuffled-unit);
# the display, network and console programs take several times longer.
SHUFFLE_SEEDS ?= 1 2 3

test-shuffled: build
	tests/shuffled.sh -j $(JOBS) $(BUILD) $(SHUFFLE_SEEDS)
	cd $(BUILD) && ctest --schedule-random --output-on-failure -j $(JOBS)

test-shuffled-unit: build
	tests/shuffled.sh -j $(JOBS) -l unit $(BUILD) $(SHUFFLE_SEEDS)

$(SANBUILD)/CMakeCache.txt:
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DORTEL_SANITIZE=ON -DORTEL_WITH_X=OFF -DORTEL_BENCH=OFF

test-san: $(SANBUILD)/CMakeCache.txt
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# libFuzzer targets: `make test` runs each over its corpus; `make fuzz`
# fuzzes each for FUZZ_SECONDS and adds what it finds to the corpus.
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

$(FUZZBUILD)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTEL_FUZZ=ON

test-fuzz: $(FUZZBUILD)/CMakeCache.txt
	cmake --build $(FUZZBUILD) -j $(JOBS)
	cd $(FUZZBUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: deps-test $(FUZZBUILD)/CMakeCache.txt
	cmake --build $(FUZZBUILD) -j $(JOBS)
	@for f in $(FUZZBUILD)/bin/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p $(FUZZBUILD)/found/$$name; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=512 -timeout=10 -print_final_stats=1 \
	      -artifact_prefix=$(FUZZBUILD)/found/$$name/ tests/fuzz/corpus/$$name > $(FUZZBUILD)/found/$$name.log 2>&1; \
	  status=$$?; grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' $(FUZZBUILD)/found/$$name.log; \
	  [ $$status = 0 ] || exit 1; \
	done

# The whole suite, display and end-to-end tests included, once under
# AddressSanitizer and UndefinedBehaviorSanitizer (not part of `make test`).
ASANBUILD ?= build-asan-all

test-asan-all: deps-test
	cmake -S . -B $(ASANBUILD) -DCMAKE_BUILD_TYPE=Debug -DORTEL_SANITIZE=ON -DORTEL_BENCH=OFF > $(ASANBUILD).configure.log
	cmake --build $(ASANBUILD) -j $(JOBS)
	cd $(ASANBUILD) && ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-x11.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: deps-test build
	$(BUILD)/bin/snmp_bench
	$(BUILD)/bin/dsc_bench $(BUILD)/bin/dsc_gen
	$(BUILD)/bin/print_bench
	$(BUILD)/bin/filesel_bench
	$(BUILD)/bin/upload_bench
	$(BUILD)/bin/wizard_bench
	XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/views_bench --devices 1000 --rounds 5
	XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/helpview_bench $(BUILD)/bin/ortelcraft.hlp.en --rounds 15
	XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/grouptree_bench --rounds 5
	$(BUILD)/bin/snmp_memory
	$(BUILD)/bin/serial_bench
	@$(MAKE) --no-print-directory bench-tftp
	@$(MAKE) --no-print-directory bench-startup
	@$(MAKE) --no-print-directory bench-config

# The device views filled and switched at 100, 1,000 and 5,000 devices, and
# how their times grow from 1,000 to 5,000 devices.
bench-views: deps-test build
	for n in 100 1000 5000; do \
	  XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/views_bench --devices $$n --rounds 5 --growth 0 || exit 1; \
	done
	XAPPLRESDIR=$(CURDIR)/share/ tests/xvfb-run.sh $(BUILD)/bin/views_bench --devices 100 --rounds 5 --growth 1000

# TFTP transfers through tftpd-hpa on a test LAN of network namespaces (root).
bench-tftp: deps-test build
	tests/net/testnet.sh -- tests/bench/tftp_bench.sh $(CURDIR)/$(BUILD)/bin

# Start-up of the program beside a bare Motif program that builds the same
# rows, with 0, 500 and 5,000 devices, on an Xvfb server of its own, with
# nothing but the loopback to send to.
bench-startup: deps-test build
	for n in 0 500 5000; do \
	  tests/e2e/loopback-only.sh tests/xvfb-run.sh $(BUILD)/bin/startup_bench \
	    $(CURDIR)/$(BUILD)/bin/ortelcraft $(CURDIR)/$(BUILD)/bin/bare_motif $(CURDIR)/share \
	    $$([ $$n = 5000 ] && echo 9 || echo 15) $$n || exit 1; \
	done

# The double click to a configuration dialog of 2,082 fields of every type
# and a 131,071-byte configuration read from a simulated device, beside a
# bare Motif program showing a label and the right input per field, with
# the program's phase times, on a test LAN and an Xvfb server (root).
bench-config: deps-test build
	tests/net/testnet.sh --devices 1 -- tests/xvfb-run.sh $(BUILD)/bin/config_bench \
	  $(CURDIR)/$(BUILD)/bin/ortelcraft $(CURDIR)/$(BUILD)/bin/bare_config $(CURDIR)/$(BUILD)/bin/ortel-devsim \
	  $(CURDIR)/$(BUILD)/bin/dsc_gen $(CURDIR)/share

clean:
	rm -rf $(BUILD) $(SANBUILD) $(FUZZBUILD) $(ASANBUILD)
