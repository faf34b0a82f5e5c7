/*
 * Hands out numeric ids from a bitmap with one bit per id, in which id 0 is taken at set-up so
 * that 0 can mean "none". Initialise or BinaryLoad has to build the table before ids can be used.
 * The used count and the highest id are cached beside the bitmap; single-id calls adjust them,
 * while bulk changes recompute them. BuildRemap, Remap and ApplyRemap, in that order, renumber the
 * used ids without gaps.
 */
#include "qeb/xbase/XUID.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysByteOrder.h"

namespace {

// The lowest clear bit of a word that is not all ones: the low half first,
// then byte by byte, then the bit.
uint32_t LowestClearBit(uint32_t uWord) {
  // For 0x00FFFFFF both halvings apply, giving base 24 and bit 0, so 24. A full word would give
  // 32, a bit outside it, which is why AllocateUniqueID skips full words.
  uint32_t uBase = 0;
  if ((uWord & 0xFFFFu) == 0xFFFFu) {
    uWord >>= 16;
    uBase = 16;
  }
  if ((uWord & 0xFFu) == 0xFFu) {
    uWord >>= 8;
    uBase += 8;
  }
  uint32_t uBit = 0;
  while (uWord & (1u << uBit)) ++uBit;
  return uBase + uBit;
}

// Reports a failed check whose expression is "0" joined with the message.
void ReportMessage(const char* pszFile, int32_t iLine, const char* pszMessage) {
  char szExpression[1100];
  QebSnprintf(szExpression, sizeof(szExpression), "0 && \"%s\"", pszMessage);
  QebAssertFailed(pszFile, iLine, szExpression);
}

}  // namespace

void XUID::Free() {
  m_pIDs.reset();
  m_pRemapper.reset();
  m_bLocked = false;
  m_bUntracked = false;
  m_uCapacity = 0;
  m_uHighest = 0;
  m_uUsed = 0;
  m_uRemapCount = 0;
  m_uRemapSize = 0;
}

bool XUID::Allocate(uint32_t uCapacity) {
  m_uCapacity = uCapacity;
  // The trailing parentheses zero the words, so every id starts free. If the allocation fails the
  // previous table is released as well, and the capacity drops to 0 to match.
  m_pIDs.reset(new (std::nothrow) uint32_t[GetWordCount()]());
  QEB_ASSERT(m_pIDs);
  if (!m_pIDs) {
    m_uCapacity = 0;
    return false;
  }
  return true;
}

bool XUID::Initialise(uint32_t uCapacity, bool bUntracked) {
  Free();
  // Has to follow Free, which clears this flag.
  m_bUntracked = bUntracked;
  if (uCapacity < kMinCapacity) uCapacity = kMinCapacity;
  if (uCapacity > kMaxCapacity) QEB_ASSERT(0 && "Too many UID's");
  if (!Allocate(uCapacity)) return false;
  m_uHighest = 0;
  m_uUsed = 0;
  // On a zeroed table the lowest clear bit is 0, so this takes the reserved id and the next
  // allocation returns 1.
  AllocateUniqueID();  // id 0: changes neither count
  return true;
}

bool XUID::Reset() {
  if (m_bLocked || !m_pIDs) return false;
  std::memset(m_pIDs.get(), 0, sizeof(uint32_t) * GetWordCount());
  m_uHighest = 0;
  m_uUsed = 0;
  AllocateUniqueID();
  return true;
}

// Returns the lowest free id, -1 when locked, or 0 when there is no table or no id left. With word
// 0 full and word 1 holding 0x5, bit 1 is the first clear one and the id is 33.
int32_t XUID::AllocateUniqueID() {
  if (m_bLocked) return -1;
  if (!m_pIDs) return 0;
  const uint32_t uWords = GetWordCount();
  for (uint32_t w = 0; w < uWords; ++w) {
    const uint32_t uWord = m_pIDs[w];
    if (uWord == 0xFFFFFFFFu) continue;
    const uint32_t uID = w * 32 + LowestClearBit(uWord);
    if (uID > m_uCapacity) return 0;  // only ids beyond the table are free
    SetBit(uID);
    if (uID != 0) {
      ++m_uUsed;
      if (uID > m_uHighest) m_uHighest = uID;
    }
    return static_cast<int32_t>(uID);
  }
  return 0;
}

int32_t XUID::PeekUniqueID() {
  const int32_t id = AllocateUniqueID();
  QEB_ASSERT(id != 0);
  // Freeing puts a tracked table's count and highest id back as they were. The test also keeps the
  // -1 of a locked table from being cast to a huge id.
  if (id > 0) FreeUniqueID(static_cast<uint32_t>(id));
  return id;
}

void XUID::FreeUniqueID(uint32_t uID) {
  if (!m_pIDs) return;
  if (!m_bUntracked) {
    if (m_bLocked) return;
    if (uID > m_uCapacity) {
      QEB_ASSERT(0 && "XUID::FreeUniqueID --> ID is too high for the UID System");
      return;
    }
    if (uID == 0) return;
    // Tested before the bit is cleared, so freeing an id that is already free leaves the count
    // alone.
    if (TestBit(uID)) --m_uUsed;
  } else if (uID >= BitCount()) {
    // An untracked table skips the bookkeeping, never the bounds.
    QEB_ASSERT(0 && "XUID::FreeUniqueID --> ID is too high for the UID System");
    return;
  }
  ClearBit(uID);
  // The rescan runs after the bit is cleared, or it would find the same id again. With 3 and 7 in
  // use, freeing 3 needs no scan and freeing 7 brings the highest down to 3.
  if (!m_bUntracked && uID == m_uHighest) FindHighest();
}

void XUID::ReserveUniqueID(uint32_t uID) {
  if (!m_pIDs) return;
  if (!m_bUntracked) {
    if (m_bLocked) return;
    if (uID > m_uCapacity) {
      Error("ID is too high for the UID System [%d]", static_cast<int32_t>(uID));
      return;
    }
    if (uID == 0) {
      Error("ID is ZERO bad Index for UID system");
      return;
    }
    // Reserving an id twice counts it once.
    if (!TestBit(uID)) ++m_uUsed;
  } else if (uID >= BitCount()) {
    Error("ID is too high for the UID System [%d]", static_cast<int32_t>(uID));
    return;
  }
  SetBit(uID);
  if (!m_bUntracked && uID > m_uHighest) m_uHighest = uID;
}

bool XUID::IsUsed(uint32_t uID) const {
  if (!m_pIDs || uID > m_uCapacity) return false;
  return TestBit(uID);
}

uint32_t XUID::CountUsed() {
  if (!m_pIDs || m_bUntracked) return 0;
  uint32_t n = 0;
  // The scan trusts m_uHighest as its upper end, so after a bulk change FindHighest must run
  // before this method.
  const uint32_t uLast = m_uHighest < m_uCapacity ? m_uHighest : m_uCapacity;
  for (uint32_t id = 1; id <= uLast; ++id)
    if (TestBit(id)) ++n;
  m_uUsed = n;
  return n;
}

uint32_t XUID::FindHighest() {
  m_uHighest = 0;
  if (!m_pIDs || m_uCapacity < 2) return 0;
  m_uHighest = HighestUsedBelow(m_uCapacity + 1);
  return m_uHighest;
}

uint32_t XUID::HighestUsedBelow(uint32_t uLimit) const {
  if (!m_pIDs) return 0;
  // The limit is exclusive, and clamping it keeps the word index below inside the table.
  if (uLimit > m_uCapacity + 1) uLimit = m_uCapacity + 1;
  if (uLimit < 2) return 0;
  const uint32_t uLast = uLimit - 1;  // the highest id asked about, at least 1
  // The last word only up to that id; id 0, reserved, is never answered.
  uint32_t w = uLast >> 5;
  // For a limit of 40 the last id is 39: word 1, with the mask 0xFF keeping ids 32..39.
  uint32_t uWord = m_pIDs[w] & (0xFFFFFFFFu >> (31 - (uLast & 31)));
  for (;;) {
    if (w == 0) uWord &= ~1u;
    // __builtin_clz is undefined for 0, hence the test first. Word 1 holding 0x50 has 25 leading
    // zeros, so the answer is 32 + 6 = 38.
    if (uWord != 0) return w * 32 + (31 - static_cast<uint32_t>(__builtin_clz(uWord)));
    if (w == 0) return 0;
    uWord = m_pIDs[--w];
  }
}

bool XUID::Merge(const XUID* pOther) {
  if (m_bLocked || !pOther || !m_pIDs || !pOther->m_pIDs) return false;
  // A larger table would have words with no place in this one.
  if (pOther->m_uCapacity > m_uCapacity) return false;
  const uint32_t uWords = pOther->GetWordCount();
  for (uint32_t w = 0; w < uWords; ++w) m_pIDs[w] |= pOther->m_pIDs[w];
  FindHighest();
  CountUsed();
  return true;
}

uint32_t XUID::GetChecksum() const {
  if (!m_pIDs || m_bUntracked) return 0;
  uint32_t uSum = m_uCapacity;
  const uint32_t uWords = GetWordCount();
  for (uint32_t w = 0; w < uWords; ++w) uSum += m_pIDs[w];
  return uSum;
}

bool XUID::BuildRemap() {
  if (m_bLocked) return false;
  m_pRemapper.reset();
  m_uRemapCount = 0;
  m_uRemapSize = 0;
  // An empty table succeeds without a remapping table, and ApplyRemap then returns false.
  if (FindHighest() == 0) return true;
  m_pRemapper.reset(new (std::nothrow) uint32_t[m_uHighest + 1]());
  QEB_ASSERT(m_pRemapper);
  if (!m_pRemapper) return false;
  m_uRemapSize = m_uHighest + 1;
  // With ids 2, 5 and 9 in use they map to 1, 2 and 3, and unused ids stay 0. The stored count is
  // then 4, one more than the ids in use, and the table has 10 entries.
  uint32_t uNext = 1;
  for (uint32_t id = 1; id <= m_uHighest; ++id)
    if (TestBit(id)) m_pRemapper[id] = uNext++;
  m_uRemapCount = uNext;
  return true;
}

uint32_t XUID::Remap(uint32_t uID) const {
  if (uID == 0 || uID > m_uCapacity) return 0;
  // Reached without a table, or for an id above the highest one at the time of BuildRemap.
  if (!m_pRemapper || uID >= m_uRemapSize) {
    QEB_ASSERT(0 && "XUID::Remap --> ID is beyond the remapping table");
    return 0;
  }
  return m_pRemapper[uID];
}

bool XUID::ApplyRemap() {
  if (m_bLocked || !m_pRemapper) return false;
  const uint32_t uCount = m_uRemapCount;
  if (!Allocate(m_uCapacity)) return false;
  Reset();
  // A remap count of 4 reserves ids 1, 2 and 3. The old-to-new table is dropped right after, so
  // holders of old ids must have called Remap before this method.
  for (uint32_t id = 1; id < uCount; ++id) ReserveUniqueID(id);
  m_pRemapper.reset();
  m_uRemapCount = 0;
  m_uRemapSize = 0;
  return true;
}

bool XUID::SaveToMemory(uint8_t* pOut, uint32_t uSize) const {
  if (!m_pIDs || !pOut || uSize < kHeaderSize + GetDataSize()) return false;
  pOut[0] = 'U';
  pOut[1] = 'I';
  pOut[2] = 'D';
  pOut[3] = 0;
  // Storing each word in little-endian order makes the bytes independent of the machine, and
  // BinaryLoad reads them back the same way.
  sys::StoreLE32(pOut + 4, m_uCapacity);
  const uint32_t uWords = GetWordCount();
  for (uint32_t w = 0; w < uWords; ++w) sys::StoreLE32(pOut + kHeaderSize + 4 * w, m_pIDs[w]);
  return true;
}

bool XUID::BinarySave(const char* pszPath) const {
  if (!pszPath || !*pszPath) {
    Warn("XUID::BinarySave --> Missing filename to save to");
    return false;
  }
  if (!m_pIDs) return false;
  const uint32_t uSize = kHeaderSize + GetDataSize();
  std::unique_ptr<uint8_t[]> pBytes(new (std::nothrow) uint8_t[uSize]);
  if (!pBytes || !SaveToMemory(pBytes.get(), uSize)) return false;
  XFile file;
  if (FAILED(file.Open(pszPath, 2))) {
    Error("XUID::BinarySave --> Cannot open file [%s]", pszPath);
    return false;
  }
  uint32_t uWritten = 0;
  const HRESULT hr = file.Write(pBytes.get(), uSize, &uWritten);
  file.Close();
  // A short write is a failure even when the call itself succeeded.
  return SUCCEEDED(hr) && uWritten == uSize;
}

bool XUID::BinaryLoad(const void* pData, uint32_t uSize) {
  const auto* pcFileData = static_cast<const uint8_t*>(pData);
  QEB_ASSERT(pcFileData);
  // Freeing before any check means a rejected load leaves an empty table, not the previous
  // contents.
  Free();
  if (!pcFileData) return false;
  if (uSize < kHeaderSize) {
    QEB_ASSERT(0 && "UID Binary Load --> File is too short");
    return false;
  }
  if (pcFileData[0] != 'U' || pcFileData[1] != 'I' || pcFileData[2] != 'D') {
    QEB_ASSERT(0 && "Bad UID Checksum");
    return false;
  }
  const uint32_t uCapacity = sys::LoadLE32(pcFileData + 4);
  if (uCapacity == 0) return false;
  if (uCapacity < kMinCapacity || uCapacity > kMaxLoadCapacity) {
    QEB_ASSERT(0 && "Too many UID's in UID Binary Load");
    return false;
  }
  const uint32_t uDataSize = (uCapacity / 32) * 4 + 4;
  // The header check above keeps this subtraction from wrapping. A capacity of 1000 needs 31 * 4 +
  // 4 = 128 bytes after the header.
  if (uSize - kHeaderSize < uDataSize) {
    QEB_ASSERT(0 && "UID Binary Load --> File is too short");
    return false;
  }
  if (!Allocate(uCapacity)) return false;
  const uint32_t uWords = GetWordCount();
  for (uint32_t w = 0; w < uWords; ++w) m_pIDs[w] = sys::LoadLE32(pcFileData + kHeaderSize + 4 * w);
  SetBit(0);  // id 0 stays reserved whatever the file holds
  // The highest id comes first because CountUsed scans up to it. Bits the file sets beyond the
  // capacity in the last word enter neither value.
  FindHighest();
  CountUsed();
  return true;
}

void XUID::Error(const char* pMessage, ...) {
  if (pMessage == NULL) {
    QEB_ASSERT(pMessage != NULL && "XUID::Error does not accept a NULL buffer");
    return;
  }
  char szText[1024];
  va_list args;
  va_start(args, pMessage);
  QebVsnprintf(szText, sizeof(szText), pMessage, args);
  va_end(args);
  // The reported line is this one for every caller, so the message text has to tell which check
  // failed.
  ReportMessage(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, szText);
}

void XUID::Warn(const char* pMessage, ...) {
  if (pMessage == NULL) {
    QEB_ASSERT(pMessage != NULL && "XUID::Warn does not accept a NULL buffer");
    return;
  }
  char szText[1024];
  va_list args;
  va_start(args, pMessage);
  QebVsnprintf(szText, sizeof(szText), pMessage, args);
  va_end(args);
}
