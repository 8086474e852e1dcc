# QVZ — build, run and test. See README.md.
BUILD       ?= build
BENCH_BUILD ?= build-release
FUZZ_BUILD  ?= build-fuzz
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench golden demo-patterns fuzz-smoke install clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_WERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Starts QVZ in the sample data directory; the system's own files are found beside the program.
run: build
	@mkdir -p $(BUILD)/work
	@cp -n data/samples/* $(BUILD)/work/ 2>/dev/null || true
	cd $(BUILD)/work && ../qvz

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target qvz_bench
	$(BENCH_BUILD)/bench/qvz_bench

# Rewrites the golden pages and screens of the tests after an intended change of the
# drawing or of a screen's layout; read the diff before committing.
golden: build
	QVZ_UPDATE_GOLDEN=1 $(BUILD)/test_charts --gtest_filter='ChartGolden*'
	QVZ_UPDATE_GOLDEN=1 $(BUILD)/test_graphics --gtest_filter='TestPage.*'
	QVZ_UPDATE_GOLDEN=1 $(BUILD)/test_shell --gtest_filter='GoldenScreens.*'
	QVZ_UPDATE_GOLDEN=1 $(BUILD)/test_editor --gtest_filter='EditorGolden.*'

# Writes the demonstration's stored pattern files again (after a change of the search or of
# its delivered settings): the long search of every control-chart sample.
demo-patterns: build
	$(BUILD)/tools/demo_patterns/qvz_make_demo_patterns

# Builds the fuzz harnesses with clang and runs each for 20 seconds from its seed corpus;
# fails on any finding.
fuzz-smoke: deps
	JOBS=$(JOBS) ./scripts/fuzz-smoke.sh $(FUZZ_BUILD) 20

# Installs the programs, the system's data and the manual pages: PREFIX (default the
# configured CMAKE_INSTALL_PREFIX, /usr/local) and DESTDIR are honoured.
PREFIX  ?=
DESTDIR ?=
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
