#include "game/app/BakedFile.h"

#include "common/worldsystem/WS_BakedStream.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

BakedFile::~BakedFile() { Drop(); }

void BakedFile::Drop() {
  if (m_pStream) m_pStream->Release();
  m_pStream = nullptr;
  m_bWriting = false;
  m_uEntries = 0;
  m_uBase = 0;
}

bool BakedFile::WriteHeader() {
  using namespace WS_BakedStream;
  if (!SeekTo(m_pStream, m_uBase) || !WriteU32(m_pStream, BAKED_FILE_VERSION) ||
      !WriteU32(m_pStream, kSectionCount + 1))
    return false;
  for (uint32_t i = 0; i < kSectionCount; ++i)
    if (!WriteU32(m_pStream, m_aIDs[i]) || !WriteU32(m_pStream, m_aOffsets[i])) return false;
  return true;
}

bool BakedFile::OpenForWriting(IXStream* pStream) {
  Drop();
  if (!pStream) return false;
  if (!WS_BakedStream::Tell(pStream, &m_uBase)) return false;
  m_pStream = pStream;
  m_pStream->AddRef();
  m_bWriting = true;
  m_uEntries = kSectionCount;
  for (uint32_t i = 0; i < kSectionCount; ++i) {
    m_aIDs[i] = i + 1;
    m_aOffsets[i] = 0;
  }
  if (!WriteHeader()) {
    Drop();
    return false;
  }
  return true;
}

IXStream* BakedFile::BeginSection(uint32_t uID) {
  QEB_ASSERT(m_bWriting && "__isWriting()");
  if (!m_bWriting || !m_pStream || uID < 1 || uID > kSectionCount) return nullptr;
  uint32_t uPosition = 0;
  if (!WS_BakedStream::Tell(m_pStream, &uPosition)) return nullptr;
  m_aOffsets[uID - 1] = uPosition - m_uBase;
  return m_pStream;
}

bool BakedFile::Close() {
  bool bResult = true;
  if (m_bWriting && m_pStream) bResult = WriteHeader() && WS_BakedStream::SeekToEnd(m_pStream);
  Drop();
  return bResult;
}

bool BakedFile::OpenForReading(IXStream* pStream) {
  using namespace WS_BakedStream;
  Drop();
  if (!pStream) return false;
  uint32_t uBase = 0;
  uint32_t version = 0;
  uint32_t uTableSize = 0;
  if (!Tell(pStream, &uBase) || !ReadU32(pStream, &version) || !ReadU32(pStream, &uTableSize)) return false;
  if (version != BAKED_FILE_VERSION) {
    QEB_ASSERT(version == BAKED_FILE_VERSION);
    return false;
  }
  const uint32_t uEntries = uTableSize - 1;
  if (uTableSize < 2 || uEntries > kSectionCount || Remaining(pStream) < 8 * uEntries) return false;
  uint32_t aIDs[kSectionCount] = {};
  uint32_t aOffsets[kSectionCount] = {};
  for (uint32_t i = 0; i < uEntries; ++i)
    if (!ReadU32(pStream, &aIDs[i]) || !ReadU32(pStream, &aOffsets[i])) return false;
  XStreamStats stats;
  if (FAILED(pStream->Stat(&stats)) || stats.uSize < uBase) return false;
  // A section must start inside the file.
  for (uint32_t i = 0; i < uEntries; ++i)
    if (aOffsets[i] > stats.uSize - uBase) return false;
  m_pStream = pStream;
  m_pStream->AddRef();
  m_uBase = uBase;
  m_uEntries = uEntries;
  for (uint32_t i = 0; i < uEntries; ++i) {
    m_aIDs[i] = aIDs[i];
    m_aOffsets[i] = aOffsets[i];
  }
  return true;
}

bool BakedFile::OpenForReading(const char* pszPath) {
  Drop();
  IXStorage* pStorage = QebGetDefaultFileSystem();
  IXStream* pStream = nullptr;
  if (!pStorage || !pszPath || FAILED(pStorage->OpenStream(pszPath, kOpen_Read, &pStream)) || !pStream) return false;
  const bool bOpen = OpenForReading(pStream);
  pStream->Release();
  return bOpen;
}

uint32_t BakedFile::GetSectionOffset(uint32_t uID) const {
  for (uint32_t i = 0; i < m_uEntries; ++i)
    if (m_aIDs[i] == uID) return m_aOffsets[i];
  return 0;
}

IXStream* BakedFile::GetSection(uint32_t uID) {
  QEB_ASSERT(!m_bWriting && "__isReading()");
  if (m_bWriting || !m_pStream) return nullptr;
  for (uint32_t i = 0; i < m_uEntries; ++i)
    if (m_aIDs[i] == uID) return WS_BakedStream::SeekTo(m_pStream, m_uBase + m_aOffsets[i]) ? m_pStream : nullptr;
  return nullptr;
}
