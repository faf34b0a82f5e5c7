// The harnesses the seed-replay program fuzz_replay knows, by target name.
// Each harness's build enters itself with one static Registration (the
// build writes it); the program looks the name up and feeds it the seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qebfuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Not thread-safe: filled by static initialisers before main, read after.
inline std::map<std::string, Entry>& Table() {
  static std::map<std::string, Entry> table;
  return table;
}

struct Registration {
  Registration(const char* pszName, Entry entry) { Table()[pszName] = entry; }
};

}  // namespace qebfuzz
