/*
 * Looks up strings by index in three parallel lists and registers those lists as fields; GetString
 * checks all ranges before it copies.
 */
#include "qeb/xs/XStringTable.h"

#include <cstring>

#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XSClassFamily.h"

uint32_t XStringTable::GetStringCount() const { return m_StringOffset->GetElementCount(); }

bool XStringTable::GetString(uint32_t i, std::u16string& out) const {
  out.clear();
  if (i >= m_StringOffset->GetElementCount() || i >= m_StringLength->GetElementCount()) return false;
  uint32_t uOffset = 0;
  uint16_t uLength = 0;
  std::memcpy(&uOffset, m_StringOffset->GetElements() + 4u * i, 4);
  std::memcpy(&uLength, m_StringLength->GetElements() + 2u * i, 2);
  // The sum is 64-bit so that a large offset cannot wrap past the check: 0xFFFFFFFF plus 1 would
  // be 0 in 32 bits. Offset 5 with length 3 needs 8 units in StringData.
  const uint64_t uEnd = uint64_t{uOffset} + uLength;
  if (uEnd > m_StringData->GetElementCount()) return false;
  out.resize(uLength);
  if (uLength != 0) std::memcpy(out.data(), m_StringData->GetElements() + 2u * uOffset, 2u * uLength);
  return true;
}

XS_FIELDS(XStringTable, XS_PRIM_ARRAY(XStringTable, m_StringData, "StringData", Uint16, 0x09),
          XS_PRIM_ARRAY(XStringTable, m_StringOffset, "StringOffset", Uint32, 0x09),
          XS_PRIM_ARRAY(XStringTable, m_StringLength, "StringLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XStringTable, XContainer, kCategoryContainer, 0)
