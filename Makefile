# `make test` and `make run` do all the set-up on a fresh Debian machine: missing packages are
# installed by tools/install-deps, then CMake configures and builds.
JOBS ?= $(shell nproc)
TEST_BUILD := build/test
RUN_BUILD := build/release

.PHONY: deps test run bench fuzz clean

deps:
	@bash tools/install-deps

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target velmora
	bash tools/run-velmora $(RUN_BUILD)/app/velmora

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	for b in build/bench/bench/bench_*; do $$b; done

# The harnesses build at -O2: the sanitizers keep every check, and a faster run tries more inputs an hour.
fuzz: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_TESTS=OFF -DVELMORA_FUZZ=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O2" \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

clean:
	rm -rf build
