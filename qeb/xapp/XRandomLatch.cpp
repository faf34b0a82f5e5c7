/*
 * Holds one logical random draw between its fixed drawing point and its single use.
 */
#include "qeb/xapp/XRandomLatch.h"

#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

bool XRandomLatch::Update() {
  if (bReady) return false;
  m_fValue = QebLogicalRandomFloat();
  bReady = true;
  return true;
}

bool XRandomLatch::Fill(float fValue) {
  if (bReady) return false;
  m_fValue = fValue;
  bReady = true;
  return true;
}

float XRandomLatch::Take() {
  QEB_ASSERT(bReady && "Update not been called, or already used");
  bReady = false;
  return m_fValue;
}

uint32_t XRandomLatch::TakeIndex(uint32_t n) {
  const float fValue = Take();
  // With n = 6 and 0.75 held, 4.5 is truncated to index 4.
  return static_cast<uint32_t>(static_cast<float>(n) * fValue);
}
