# Sourced by fuzz-smoke.sh and fuzz-long.sh with $build set: configures the clang build of
# the harnesses when it is not there yet, builds them and their seed corpus, and sets
# $fuzz, the folder of the harnesses.
jobs=${JOBS:-4}
if [ ! -f "$build/build.ninja" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVZ_FUZZ=ON
fi
cmake --build "$build" -j "$jobs" --target qvz_fuzzers qvz_fuzz_corpus
fuzz=$(cd "$build/fuzz" && pwd)
