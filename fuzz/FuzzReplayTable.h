// The harnesses the seed-replay program fuzz_replay knows, by target name.
// The build writes the table (qeb_fuzz_replay_table in cmake/QebBuild.cmake)
// once it knows every harness; each harness's entry point is renamed after
// its target so that all of them live in the one program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace qebfuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

const std::map<std::string, Entry>& Table();

}  // namespace qebfuzz
