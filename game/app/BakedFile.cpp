/*
 * Keeps a map of chunk offsets in step with the header of one stream, which it shares with the
 * code that reads or writes the chunks. Opening by path obtains a stream and passes it to
 * OpenStream, which fixes the base position and then writes or reads the header. A writer fills
 * the map as chunks are begun, and the offsets reach the stream only when Close writes the header
 * again. A reader fills the map while opening and seeks on each request.
 */
#include "game/app/BakedFile.h"

#include "common/worldsystem/WS_BakedStream.h"
#include "game/app/GameApp.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

BakedFile::BakedFile(const char* pszPath, int32_t iMode) { Open(pszPath, iMode); }

BakedFile::~BakedFile() { Close(); }

// Also puts the mode back to reading, so a second Close finds nothing to write and answers true.
void BakedFile::Drop() {
  if (m_pStream) m_pStream->Release();
  m_pStream = nullptr;
  m_iMode = kMode_Read;
  m_uBase = 0;
  m_uSize = 0;
  m_uVersion = 0;
  m_Offsets.clear();
  m_strPath.clear();
}

bool BakedFile::CanSeek(IXStream* pStream) {
  uint32_t uAt = 0;
  if (FAILED(pStream->Seek(0, XSTREAM_SEEK_END, &uAt))) return false;
  return SUCCEEDED(pStream->Seek(static_cast<int32_t>(uAt), XSTREAM_SEEK_SET, nullptr));
}

// The caller owns the returned reference and still has to release the stream it passed in.
IXStream* BakedFile::ReadIntoMemory(IXStream* pStream) {
  XStreamStats stats;
  if (FAILED(pStream->Stat(&stats))) return nullptr;
  IXMemoryMappedStream* pMemory = QebCreateMemoryStream(true);
  if (!pMemory) return nullptr;
  // One allocation of the whole size, then filled in place.
  XStreamBuffer buffer;
  bool bRead = SUCCEEDED(pMemory->SetSize(stats.uSize)) && SUCCEEDED(pMemory->GetBuffer(&buffer)) &&
               (stats.uSize == 0 || buffer.pData != nullptr);
  // A read may deliver fewer bytes than asked, so the loop goes on from uDone. A read of 0 bytes
  // counts as failure, otherwise a stream shorter than its stated size would loop forever.
  for (uint32_t uDone = 0; bRead && uDone < stats.uSize;) {
    uint32_t uRead = 0;
    bRead = SUCCEEDED(pStream->Read(buffer.pData + uDone, stats.uSize - uDone, &uRead)) && uRead > 0;
    uDone += uRead;
  }
  if (!bRead) {
    GameApp::Log(40, "BakedFile", "a baked file could not be read whole into memory (%u bytes)", stats.uSize);
    pMemory->Release();
    return nullptr;
  }
  return pMemory;
}

bool BakedFile::Open(const char* pszPath, int32_t iMode) {
  // This drops without rewriting the header, so a writer must be closed before it is opened again
  // or its recorded offsets are lost.
  Drop();
  if (iMode != kMode_Read && iMode != kMode_Write) {
    QEB_ASSERT(0 && "Not implemented");
    return false;
  }
  IXStorage* pStorage = QebGetDefaultFileSystem();
  IXStream* pStream = nullptr;
  HRESULT result = E_FAIL;
  if (pStorage && pszPath)
    result = pStorage->OpenStream(pszPath, iMode == kMode_Write ? kOpen_Write : kOpen_Read, &pStream);
  if (FAILED(result) || !pStream) {
    QEB_ASSERT(((HRESULT)(result) >= 0) && "XSUCCEEDED(result)");
    if (pStream) pStream->Release();
    return false;
  }
  // An archive's entry reads only forward, and the chunks are read where
  // the table points: such a file is read into memory first.
  if (iMode == kMode_Read && !CanSeek(pStream)) {
    IXStream* pInMemory = ReadIntoMemory(pStream);
    pStream->Release();
    if (!pInMemory) return false;
    pStream = pInMemory;
  }
  const bool bOpen = OpenStream(pStream, iMode);
  // OpenStream took its own reference if it succeeded; after a failure this release gives up the
  // last one held here.
  pStream->Release();
  // Set only now because OpenStream clears the path through Drop.
  if (bOpen) m_strPath = pszPath;
  return bOpen;
}

bool BakedFile::OpenStream(IXStream* pStream, int32_t iMode) {
  Drop();
  if (iMode != kMode_Read && iMode != kMode_Write) {
    QEB_ASSERT(0 && "Not implemented");
    return false;
  }
  // Offsets count from this base, so the file may start inside a larger stream: with a base of
  // 100, offset 56 is stream position 156.
  if (!pStream || !WS_BakedStream::Tell(pStream, &m_uBase)) return false;
  m_pStream = pStream;
  m_pStream->AddRef();
  m_iMode = iMode;
  const bool bOpen = iMode == kMode_Write ? WriteHeader() : ReadHeader();
  if (!bOpen) Drop();
  return bOpen;
}

// Runs once on opening, to reserve the header and leave the stream where the first chunk goes, and
// again from Close with the real offsets.
bool BakedFile::WriteHeader() {
  using namespace WS_BakedStream;
  if (!SeekTo(m_pStream, m_uBase) || !WriteU32(m_pStream, BAKED_FILE_VERSION) ||
      !WriteU32(m_pStream, kChunkCount + 1))
    return false;
  // emplace leaves an existing entry alone, so the second pass writes what GetChunkForWriting
  // recorded.
  for (uint32_t uID = 1; uID <= kChunkCount; ++uID) {
    // An id never begun is entered with offset 0.
    const auto it = m_Offsets.emplace(static_cast<int32_t>(uID), 0).first;
    if (!WriteU32(m_pStream, uID) || !WriteU32(m_pStream, static_cast<uint32_t>(it->second))) return false;
  }
  return true;
}

bool BakedFile::ReadHeader() {
  using namespace WS_BakedStream;
  XStreamStats stats;
  if (FAILED(m_pStream->Stat(&stats)) || stats.uSize < m_uBase) return false;
  // Measured from the base, like the offsets it is compared with in GetChunkForReading.
  m_uSize = static_cast<uint32_t>(stats.uSize - m_uBase);
  if (!ReadU32(m_pStream, &m_uVersion)) return false;
  // Another version is reported; its table is still read.
  QEB_ASSERT(m_uVersion == BAKED_FILE_VERSION && "version == BAKED_FILE_VERSION");
  uint32_t uCount = kChunkCount + 1;
  if (!ReadU32(m_pStream, &uCount)) uCount = kChunkCount + 1;
  // A count of 0 must stop here, as the subtraction below would wrap round to a huge number.
  if (uCount <= 1) return true;
  // A damaged count reads no further than the bytes present, and never more
  // than kMaxEntries entries.
  uint32_t uEntries = uCount - 1;
  if (uEntries > kMaxEntries) uEntries = kMaxEntries;
  for (uint32_t i = 0; i < uEntries; ++i) {
    uint32_t uID = 0;
    uint32_t uOffset = 0;
    if (!ReadU32(m_pStream, &uID)) break;
    // An id whose offset is cut off gets 0, which GetChunkForReading refuses.
    if (!ReadU32(m_pStream, &uOffset)) uOffset = 0;
    // If an id occurs twice, the later entry wins.
    m_Offsets[static_cast<int32_t>(uID)] = static_cast<int32_t>(uOffset);
  }
  return true;
}

// The stream is not moved, so a chunk begins wherever the last one ended and must be complete
// before the next is begun. Asking again for the same id replaces its offset.
IXStream* BakedFile::GetChunkForWriting(uint32_t uID) {
  QEB_ASSERT(m_iMode == kMode_Write && "__isWriting()");
  if (m_iMode != kMode_Write || !m_pStream || uID < 1 || uID > kChunkCount) return nullptr;
  uint32_t uPosition = 0;
  // A position before the base would wrap in the subtraction below.
  if (!WS_BakedStream::Tell(m_pStream, &uPosition) || uPosition < m_uBase) return nullptr;
  m_Offsets[static_cast<int32_t>(uID)] = static_cast<int32_t>(uPosition - m_uBase);
  return m_pStream;
}

uint32_t BakedFile::GetChunkOffset(uint32_t uID) const {
  const auto it = m_Offsets.find(static_cast<int32_t>(uID));
  return it == m_Offsets.end() ? 0u : static_cast<uint32_t>(it->second);
}

IXStream* BakedFile::GetChunkForReading(uint32_t uID) {
  QEB_ASSERT(m_iMode == kMode_Read && "__isReading()");
  if (m_iMode != kMode_Read || !m_pStream) return nullptr;
  // A chunk never written (offset 0), one pointing into the header and one
  // at or past the end of the file cannot be read.
  const uint32_t uOffset = GetChunkOffset(uID);
  // In a file of 1000 bytes, offsets 56 to 999 pass.
  if (uOffset < kHeaderSize || uOffset >= m_uSize) return nullptr;
  if (!WS_BakedStream::SeekTo(m_pStream, m_uBase + uOffset)) return nullptr;
  if (!m_strPath.empty())
    GameApp::Log(20, "BakedFile", "chunk %u (%s) of '%s' read from byte %u", uID, GetChunkName(uID),
                 m_strPath.c_str(), uOffset);
  // No reference is added, and the next request moves this same stream, so finish with one chunk
  // before asking for another.
  return m_pStream;
}

const char* BakedFile::GetChunkName(uint32_t uID) {
  static constexpr const char* kNames[kChunkCount] = {"terrain",    "match set-up", "world information",
                                                      "runtime scene graph", "environment", "events"};
  return uID >= 1 && uID <= kChunkCount ? kNames[uID - 1] : "unknown";
}

bool BakedFile::Close() {
  bool bResult = true;
  // Rewriting the header leaves the stream just behind the table, hence the seek to the end. This
  // must come before Drop, which clears both the mode and the offsets.
  if (m_iMode == kMode_Write && m_pStream) bResult = WriteHeader() && WS_BakedStream::SeekToEnd(m_pStream);
  Drop();
  return bResult;
}
