/*
 * Tests GUIDs for equality only, not order; two null pointers also compare unequal.
 */
#include "qeb/xbase/QebDefs.h"

#include <cstring>

#include "qeb/xbase/StandardWrappers.h"

bool QebIsEqualGUID(const GUID* pA, const GUID* pB) {
  if (!pA || !pB) {
    QebMemcmp(pA, pB, sizeof(GUID));  // reports the null buffer
    return false;
  }
  // Four 32-bit words, first to last.
  const unsigned char* a = reinterpret_cast<const unsigned char*>(pA);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(pB);
  for (int i = 0; i < 4; ++i) {
    uint32_t wa, wb;
    // memcpy reads each word without needing 4-byte alignment or breaking the aliasing rules.
    std::memcpy(&wa, a + 4 * i, 4);
    std::memcpy(&wb, b + 4 * i, 4);
    if (wa != wb) return false;
  }
  return true;
}
