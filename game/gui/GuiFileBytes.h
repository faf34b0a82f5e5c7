// Byte helpers shared by the GUI's two file formats (the text library's
// language files and the GUI data file) and by the tool that writes them.
//
// Multi-byte numbers are read and written field by field. A file's numbers
// are in its writer's order; the reader's own order is little-endian, and a
// "swapped" file holds every number byte-reversed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Gui {

constexpr uint32_t SwapBytes32(uint32_t u) {
  return (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24);
}

// The 32-bit number at p, in a file's order (swapped when bSwap).
inline uint32_t ReadFileU32(const uint8_t* p, bool bSwap) {
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return bSwap ? SwapBytes32(u) : u;
}
inline void WriteFileU32(uint8_t* p, uint32_t u, bool bSwap) {
  if (bSwap) u = SwapBytes32(u);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
inline void AppendFileU32(std::vector<uint8_t>& out, uint32_t u, bool bSwap) {
  out.resize(out.size() + 4);
  WriteFileU32(out.data() + out.size() - 4, u, bSwap);
}

// Both formats hold one image {count, table offset, count entries (key,
// offset) sorted by key, bodies}. Checks the table against the image:
// empty when sound, else what is wrong. pfnEntry checks one entry's body
// (its offset is known to lie inside the image) and answers null or why not.
using KeyedEntryCheck = const char* (*)(const uint8_t* pImage, uint32_t uSize, uint32_t uOffset, bool bSwap);
std::string CheckKeyedImage(const uint8_t* pImage, uint32_t uSize, bool bSwap, KeyedEntryCheck pfnEntry);
// Writes such an image from (key, body) pairs, sorted by key; each entry's
// offset names its body. False when two keys are equal.
bool WriteKeyedImage(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> entries, bool bSwap,
                     std::vector<uint8_t>& image, std::string& strWhy);

// Largest GUI file the game reads (language files and "FrontEnd.gui").
constexpr uint32_t kGuiFileCap = 64u * 1024u * 1024u;

// Reads a whole file through the engine's storage (aliases allowed), at most
// kGuiFileCap bytes. False, with strWhy set, when it cannot be opened or
// read, or is larger than the cap. Blocks while reading; main thread.
bool ReadGuiFile(const char* pszPath, std::vector<uint8_t>& bytes, std::string& strWhy);

// One line on the engine's error log (nothing while logging is down).
void GuiLogError(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
// One line on the engine's message log.
void GuiLogMessage(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Gui
