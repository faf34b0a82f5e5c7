// WAV data for the sound-output tests: PCM of a given format, written in
// the file layout (little-endian RIFF, "fmt " and "data" chunks).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace audiotest {

inline void Put16(std::vector<uint8_t>& out, uint32_t u) {
  out.push_back(static_cast<uint8_t>(u));
  out.push_back(static_cast<uint8_t>(u >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t u) {
  Put16(out, u & 0xFFFFu);
  Put16(out, u >> 16);
}

// 16-bit PCM: each frame holds one sample per channel, all of `iValue`.
inline std::vector<uint8_t> Wav16(uint32_t uRate, uint16_t uChannels, uint32_t uFrames, int16_t iValue) {
  std::vector<uint8_t> out;
  const uint32_t uData = uFrames * uChannels * 2u;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  Put32(out, 36u + uData);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, uChannels);
  Put32(out, uRate);
  Put32(out, uRate * uChannels * 2u);
  Put16(out, uChannels * 2u);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, uData);
  for (uint32_t u = 0; u < uFrames * uChannels; ++u) Put16(out, static_cast<uint16_t>(iValue));
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace audiotest
