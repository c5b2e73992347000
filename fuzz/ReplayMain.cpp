// The entry point of a fuzz target built without libFuzzer: runs every file named on the command
// line, and every file in each directory named there, through LLVMFuzzerTestOneInput once, in
// name order. A finding aborts, so the test that runs the corpus fails on the file that shows it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) __attribute__((weak));

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int Argc, char** Argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&Argc, &Argv);
  std::vector<fs::path> Inputs;
  for (int I = 1; I < Argc; ++I) {
    const fs::path Arg(Argv[I]);
    std::error_code Error;
    if (fs::is_directory(Arg, Error)) {
      for (const fs::directory_entry& Entry : fs::directory_iterator(Arg))
        if (Entry.is_regular_file()) Inputs.push_back(Entry.path());
    } else if (fs::is_regular_file(Arg, Error)) {
      Inputs.push_back(Arg);
    } else {
      std::fprintf(stderr, "%s: no such file or directory\n", Argv[I]);
      return 2;
    }
  }
  if (Inputs.empty()) {
    std::fprintf(stderr, "usage: %s FILE-OR-DIRECTORY...: no inputs found\n", Argv[0]);
    return 2;
  }
  std::sort(Inputs.begin(), Inputs.end());
  for (const fs::path& Path : Inputs) {
    const std::vector<uint8_t> Data = ReadFile(Path);
    // Some targets must see non-null data even for an empty file.
    const uint8_t None = 0;
    LLVMFuzzerTestOneInput(Data.empty() ? &None : Data.data(), Data.size());
  }
  std::printf("%zu inputs replayed\n", Inputs.size());
  return 0;
}
