/*
 * Implements the target descriptions that say which keys or LEDs an effect covers. The key list
 * keeps its entries packed at the front, and the keyboard rectangle and mouse LED range are
 * limited when built, so painting code can loop from first to end directly. Clone lets a holder of
 * the base type copy a target without knowing its kind.
 */
#include "game/audio/ChromaHardwareData.h"

#include <algorithm>

ChromaKeyboardKeyData::ChromaKeyboardKeyData() : ChromaHardwareData(kKeyboardKeys) { ClearKeys(); }

std::unique_ptr<ChromaHardwareData> ChromaKeyboardKeyData::Clone() const {
  return std::make_unique<ChromaKeyboardKeyData>(*this);
}

void ChromaKeyboardKeyData::AddKey(uint16_t uCode) {
  // A full list or a repeated code leaves the list unchanged, with no sign to the caller.
  if (m_Count >= kMaxKeys) return;
  if (std::find(m_aKeys, m_aKeys + m_Count, uCode) != m_aKeys + m_Count) return;
  m_aKeys[m_Count++] = uCode;
}

void ChromaKeyboardKeyData::RemoveKey(uint16_t uCode) {
  uint16_t* pEnd = m_aKeys + m_Count;
  uint16_t* pAt = std::find(m_aKeys, pEnd, uCode);
  if (pAt == pEnd) return;
  // Removing B from A, B, C moves C to slot 1 and resets slot 2 to kNoKey, so order is kept.
  std::copy(pAt + 1, pEnd, pAt);
  m_aKeys[--m_Count] = kNoKey;
}

void ChromaKeyboardKeyData::ClearKeys() {
  std::fill(std::begin(m_aKeys), std::end(m_aKeys), kNoKey);
  m_Count = 0;
}

ChromaKeyboardArrayData::ChromaKeyboardArrayData(uint32_t uFirstRow, uint32_t uEndRow, uint32_t uFirstColumn,
                                                 uint32_t uEndColumn)
    : ChromaHardwareData(kKeyboardArray) {
  // The end is settled before the start: rows 8 to 2 become end 8, then 6, then start 6, an empty
  // range.
  uEndRow = std::min(std::max(uEndRow, uFirstRow), kRows);
  uEndColumn = std::min(std::max(uEndColumn, uFirstColumn), kColumns);
  m_FirstRow = std::min(uFirstRow, uEndRow);
  m_EndRow = uEndRow;
  m_FirstColumn = std::min(uFirstColumn, uEndColumn);
  m_EndColumn = uEndColumn;
}

std::unique_ptr<ChromaHardwareData> ChromaKeyboardArrayData::Clone() const {
  return std::make_unique<ChromaKeyboardArrayData>(*this);
}

std::unique_ptr<ChromaHardwareData> ChromaMouseStripData::Clone() const {
  return std::make_unique<ChromaMouseStripData>(*this);
}

ChromaMouseLEDData::ChromaMouseLEDData(uint32_t uFirst, uint32_t uEnd) : ChromaHardwareData(kMouseLEDs) {
  m_End = std::min(std::max(uEnd, uFirst), kLEDs);
  m_First = std::min(uFirst, m_End);
}

std::unique_ptr<ChromaHardwareData> ChromaMouseLEDData::Clone() const {
  return std::make_unique<ChromaMouseLEDData>(*this);
}

std::unique_ptr<ChromaHardwareData> ChromaMouseMatStripData::Clone() const {
  return std::make_unique<ChromaMouseMatStripData>(*this);
}
