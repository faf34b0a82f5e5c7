// The GUI data library ("bootData:/FrontEnd.gui") and its block reader.
//
// File: {flag byte, marker (1 in the writer's order), image size N, image}.
// Image: {entry count C, table offset, C sorted entries (id, block offset),
// blocks {payload size S, S bytes}}; offsets count from the image's start.
// When the marker does not read as 1 every number of the file and of its
// blocks is byte-reversed and the library is "swapped".
//
// A file is checked whole before it replaces the loaded image: count,
// offsets and block sizes against the image, the table sorted. A bad file
// is refused with a report and the library stays empty. Offsets stay
// offsets and are resolved by Find, so a reader never leaves the image.
//
// Main thread only. Block addresses from Find stay valid until the next
// Load or Shutdown; a reader must not outlive the image it reads.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/GuiHash.h"

namespace Gui {

class DataLib {
 public:
  // No image, not swapped.
  static void Initialise();
  // Loads a data file, replacing any loaded image. False (library empty)
  // when the file cannot be read or is refused.
  static bool Load(const char* pszPath);
  // The same from a file's bytes already in memory.
  static bool LoadImage(const uint8_t* pBytes, uint32_t uSize, const char* pszName);
  // The block (its payload size field) of an id; null when no image is
  // loaded, for id 0, or when no entry has the id.
  static const uint8_t* Find(Hash Id);
  static bool IsSwapped();
  static bool IsLoaded();
  static uint8_t GetFlagByte();
  static uint32_t GetCount();
  static void Shutdown();

  // Checks an image in the given order: empty when sound, else what is wrong.
  static std::string CheckImage(const uint8_t* pImage, uint32_t uSize, bool bSwap);
};

// Reads one block (an item description) field by field.
class Data {
 public:
  Data() = default;
  // A nested reader over the sized sub-block at the parent's cursor; the
  // parent moves past it.
  explicit Data(Data* pParent);

  // Finds the block and stands at its first payload byte. False when the
  // library has no such block.
  bool Open(Hash Id);
  // The next n bytes, reversed when the library is swapped (numbers:
  // 4-byte integers, hashes and floats). Reading past the block reports
  // "m_Size >= Size", copies what is left and zero-fills the rest.
  void Read(void* pDestination, uint32_t Size);
  // The next n bytes as they are (text and byte strings).
  void ReadRaw(void* pDestination, uint32_t Size);

  uint32_t ReadU32();
  float ReadFloat();
  uint8_t ReadU8();
  Hash ReadHash() { return Hash::FromValue(ReadU32()); }

  uint32_t GetSize() const { return m_Size; }
  bool IsSwapped() const { return m_bSwap; }
  const uint8_t* GetCursor() const { return m_pCursor; }

  // Over a block in memory (tests, tools and the fuzz target).
  void OpenBytes(const uint8_t* pBlock, uint32_t uSize, bool bSwap);

 private:
  uint32_t Take(uint32_t Size);

  const uint8_t* m_pCursor = nullptr;
  uint32_t m_Size = 0;
  bool m_bSwap = false;
};

}  // namespace Gui
