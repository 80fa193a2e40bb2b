// Runs the fuzz target over given files, once each, as libFuzzer replays a
// corpus: with any compiler, so that every build (and ctest) keeps the
// corpus passing.  A failing input aborts, as it does under the fuzzer.
//
//   fuzz_replay fuzz/corpus/*.txt
//     -> "fuzz_replay: 9 inputs passed" and status 0
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int passed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fuzz_replay: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    ++passed;
  }
  if (passed == 0) {
    std::fprintf(stderr, "fuzz_replay: no input given\n");
    return 1;
  }
  std::fprintf(stderr, "fuzz_replay: %d inputs passed\n", passed);
  return 0;
}
