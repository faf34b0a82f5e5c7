// The GUI text library: the localised texts of the current language, from
// one language file plus any number of additional files of that language.
//
// A text file is {marker, block size, block}; the marker is 1 in the
// reader's byte order, anything else means every number is byte-reversed.
// The block is {count, table offset, table of (key, text offset) sorted by
// key, zero-terminated texts}; offsets count from the block's first byte.
//
// A file is checked whole before it is taken: counts, offsets and sizes
// against the block, every text terminated inside the block, the table
// sorted. A bad file is refused with a report and changes nothing loaded.
// Offsets stay offsets in the loaded block and are resolved on lookup.
//
// Main thread only. Library texts stay valid until the next SetLanguage or
// TextLibShutdown, which free every block.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/GuiHash.h"

namespace Gui {

class TextLibImpl {
 public:
  // Starts the library empty; reports "Already inited." when called twice.
  static void TextLibImplInit();
  static bool IsInited();

  // Loads the language file, replacing the main block and dropping every
  // additional block. A file that cannot be read or is refused leaves the
  // library empty (lookups give null) and answers false.
  static bool SetLanguage(int32_t iLanguage, const char* pszPath);
  // A switch to another language's file that keeps the current language
  // and its texts when the file cannot be read or is refused (reported).
  static bool ChangeLanguage(int32_t iLanguage, const char* pszPath);
  // Adds a file of the current language; its marker is not used (it is
  // taken in the language file's byte order). False when refused.
  static bool AddTextFile(int32_t iLanguage, const char* pszPath);

  // The same from a file's bytes already in memory; pszName names it in
  // reports.
  static bool SetLanguageImage(int32_t iLanguage, const uint8_t* pBytes, uint32_t uSize, const char* pszName);
  static bool AddTextImage(int32_t iLanguage, const uint8_t* pBytes, uint32_t uSize, const char* pszName);

  // The text of a key: main block first, then the additional blocks in load
  // order. Null when no language file is loaded or no table holds the key.
  static const char* Lookup(Hash Key);
  // True when the pointer lies inside a loaded block (never for its first
  // byte, which holds the table header).
  static bool Contains(const char* p);
  static int32_t GetLanguage();
  static bool IsSwapped();
  // Frees every block; the library can be given a language again.
  static void TextLibShutdown();

  // Checks a block as loaded from a file with the given order: empty when
  // sound, else what is wrong.
  static std::string CheckBlock(const uint8_t* pBlock, uint32_t uSize, bool bSwap);
};

}  // namespace Gui
