// Replays a fuzz target's seed corpus without libFuzzer (gcc, or clang with QEB_LIBFUZZER off):
//   fuzz_replay <target> <file or folder>...
// feeds every file named, or every file in a named folder, to the target's
// harness once. Crashes and sanitizer reports fail the run; so does a
// target the program does not hold.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzReplayTable.h"

static int RunFile(qebfuzz::Entry entry, const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  entry(bytes.data(), bytes.size());
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_replay <target> <file or folder>...\n");
    return 2;
  }
  const auto found = qebfuzz::Table().find(argv[1]);
  if (found == qebfuzz::Table().end()) {
    std::fprintf(stderr, "fuzz_replay: no harness named '%s' (%zu known)\n", argv[1], qebfuzz::Table().size());
    return 2;
  }
  const qebfuzz::Entry entry = found->second;
  int failures = 0, runs = 0;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    if (std::filesystem::is_directory(p)) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        failures += RunFile(entry, f);
        ++runs;
      }
    } else {
      failures += RunFile(entry, p);
      ++runs;
    }
  }
  std::printf("%s: replayed %d inputs\n", argv[1], runs);
  return failures ? 1 : 0;
}
