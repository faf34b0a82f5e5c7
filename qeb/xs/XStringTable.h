// Many 16-bit strings in three parallel lists: the characters of all
// strings one after another, and per string its first character and length.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;

class XStringTable : public XContainer {
  XCTR_DECLARE_CONTAINER(XStringTable)
 public:
  // The number of strings (entries of StringOffset).
  uint32_t GetStringCount() const;
  // String i. False, leaving out empty, when i is past the end, the two
  // per-string lists differ in length or the string runs past StringData.
  bool GetString(uint32_t i, std::u16string& out) const;

  QebArray* m_StringData = nullptr;    // 16-bit code units
  QebArray* m_StringOffset = nullptr;  // Uint32 per string
  QebArray* m_StringLength = nullptr;  // Uint16 per string
};
