/*
 * Moves the bytes of one named file, either through a stdio stream from the file system singleton
 * or through a memory buffer with its own position; the memory flag decides which one a read,
 * write, seek or close uses. Both ways of opening reset the object first, so a buffer must be set
 * after the open. Read and Write open the stored name on demand. LoadFile and IsStored go through
 * XFile instead.
 */
#include "common/ui/cVUZ_File.h"

#include <cstring>
#include <memory>

#include "common/ui/cVUZ_FileSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/StandardWrappers.h"

namespace cVUZ_FileDetail {

cVUZ_FileSystem* FileSystem() { return cVUZ_FileSystem::GetInstance(); }

cVUZ_String Folded(const char* pszName) {
  cVUZ_String str(pszName);
  str.NormaliseSlashes();
  return str;
}

}  // namespace cVUZ_FileDetail

using namespace cVUZ_FileDetail;

// Deletes the memory only under the owned flag and just forgets a caller's buffer. m_file_size is
// left alone: ReadAll sizes its new buffer from it after this call.
void cVUZ_File::FreeOwnedBuffer() {
  if (m_uFlags & kFlagOwned) delete[] m_buffer;
  m_uFlags &= ~kFlagOwned;
  m_buffer = nullptr;
  m_uCapacity = 0;
}

// Skips the disk write that Close does in mode 6, so such a memory file must be closed before it
// is reset, reopened or destroyed.
void cVUZ_File::Reset() {
  // Has to run before m_uFlags is cleared, or an owned buffer would be forgotten instead of
  // deleted.
  FreeOwnedBuffer();
  m_file_size = 0;
  if (m_file_handle) FileSystem()->Close(m_file_handle);
  m_uFlags = 0;
  m_file_handle = nullptr;
  m_strFileName.Empty();
  m_strNameNoExt.Empty();
  m_iMode = 0;
  m_membuffer_position = 0;
}

FILE* cVUZ_File::Open(const char* pszName, int iMode) {
  const char* pszUse = (pszName && pszName[0]) ? pszName : m_strFileName.GetString();
  if (!pszUse || !pszUse[0]) return nullptr;
  // '\\' is no separator on this platform: the folded name is the one opened.
  const cVUZ_String strName = Folded(pszUse);
  // pszUse may point into m_strFileName, which Reset empties, so strName must be copied before
  // this.
  Reset();
  FILE* pFile = FileSystem()->Open(strName.c_str(), iMode);
  if (!pFile) return nullptr;
  m_uFlags |= kFlagOpen;
  m_file_handle = pFile;
  m_strFileName = strName;
  m_strFileName.GetWithoutExtension(m_strNameNoExt);
  m_iMode = iMode;
  m_membuffer_position = 0;
  m_file_size = static_cast<uint32_t>(FileSystem()->GetSize(pFile));
  return pFile;
}

void cVUZ_File::Close() {
  if (IsMemory()) {
    if (!IsOpen()) return;
    if (m_iMode == cVUZ_FileSystem::kModeMemoryToDisk && m_buffer) {
      if (FILE* pFile = FileSystem()->Open(m_strFileName.c_str(), cVUZ_FileSystem::kModeWriteBinary)) {
        FileSystem()->Write(pFile, m_buffer, 1, m_file_size);
        std::fflush(pFile);
        FileSystem()->Close(pFile);
      }
    }
    m_uFlags &= ~kFlagOpen;
    m_membuffer_position = 0;
    m_iMode = 0;
    m_file_handle = nullptr;
    return;
  }
  if (!IsOpen()) return;
  if (m_file_handle) {
    // IsWriteMode uses m_iMode only while the open flag is set, so this test comes before both are
    // cleared.
    if (IsWriteMode()) std::fflush(m_file_handle);
    FileSystem()->Close(m_file_handle);
    m_file_handle = nullptr;
  }
  m_uFlags &= ~kFlagOpen;
  m_iMode = 0;
}

bool cVUZ_File::Exists() {
  if (IsMemory()) return true;
  if (m_strFileName.IsEmpty()) return false;
  if (IsOpen()) return true;
  return FileSystem()->Exists(m_strFileName.c_str());
}

uint32_t cVUZ_File::GetSize() {
  // A size of 0 counts as not yet measured, so an empty closed file is opened again on each call.
  if (!IsOpen() && !IsMemory() && m_file_size == 0 && m_strFileName.IsNotEmpty()) {
    if (FILE* pFile = FileSystem()->Open(m_strFileName.c_str(), cVUZ_FileSystem::kModeReadBinary)) {
      m_file_size = static_cast<uint32_t>(FileSystem()->GetSize(pFile));
      FileSystem()->Close(pFile);
    }
  }
  return m_file_size;
}

uint8_t* cVUZ_File::ReadAll(const char* pszName, void* pDst, int iMode) {
  if (IsMemory() && m_buffer && m_file_size) {
    if (pDst && pDst != m_buffer) std::memcpy(pDst, m_buffer, m_file_size);
    // The result is the file's own buffer even when pDst received a copy.
    return m_buffer;
  }
  if (!IsOpen()) Open(pszName, iMode);
  if (!IsOpen() || m_file_size == 0) return nullptr;
  if (m_file_size > kMaxFileSize) {
    Close();
    return nullptr;
  }
  if (m_uFlags & kFlagOwned) FreeOwnedBuffer();
  if (pDst) {
    m_buffer = static_cast<uint8_t*>(pDst);
  } else if (!m_buffer) {
    // Four zero bytes behind the data keep a text read NUL-terminated.
    m_uCapacity = m_file_size + 4;
    m_buffer = new uint8_t[m_uCapacity]();
    m_uFlags |= kFlagOwned;
  }
  FileSystem()->Read(m_file_handle, m_buffer, m_file_size, 1);
  Close();
  return m_buffer;
}

uint32_t cVUZ_File::Read(void* pDst, uint32_t uSize, uint32_t uCount) {
  if (!pDst) return 0;
  if (IsMemory()) {
    // Multiplied in 64 bits so a large count cannot wrap and pass the test. With 10 bytes and
    // position 8, a 4-byte read would end at 12: it returns 0 and the position stays 8.
    const uint64_t uBytes = static_cast<uint64_t>(uSize) * uCount;
    const bool bFits = m_buffer && m_membuffer_position + uBytes <= m_file_size;
    QEB_ASSERT(bFits && "(m_membuffer_position + (element_size * count)) <= m_file_size");
    if (!bFits) return 0;
    std::memcpy(pDst, m_buffer + m_membuffer_position, static_cast<size_t>(uBytes));
    m_membuffer_position += static_cast<uint32_t>(uBytes);
    return static_cast<uint32_t>(uBytes);
  }
  // The stream stays open, so the next call reads on from here.
  if (!IsOpen() && !Open(nullptr, cVUZ_FileSystem::kModeReadBinary)) return 0;
  if (!m_file_handle) return 0;
  return static_cast<uint32_t>(QebFread(pDst, uSize, uCount, m_file_handle));
}

bool cVUZ_File::Write(const void* pData, uint32_t uLength) {
  if (!pData || uLength == 0) return false;
  if (IsMemory()) {
    if (!m_buffer || static_cast<uint64_t>(m_membuffer_position) + uLength > m_file_size) return false;
    std::memcpy(m_buffer + m_membuffer_position, pData, uLength);
    m_membuffer_position += uLength;
    return true;
  }
  // Mode 4 empties an existing file, but only the first write opens it; later ones continue on the
  // same stream.
  if (!m_file_handle && !Open(nullptr, cVUZ_FileSystem::kModeWriteBinary)) return false;
  return FileSystem()->Write(m_file_handle, pData, 1, uLength);
}

// Needs the order Open, SetBuffer, WriteBuffer: Open drops a buffer set earlier, and SetBuffer
// supplies m_file_size, the byte count written here.
bool cVUZ_File::WriteBuffer() {
  if (!m_buffer || m_file_size == 0) return true;
  if (IsMemory() || !IsOpen() || !m_file_handle) return false;
  const bool bWritten = FileSystem()->Write(m_file_handle, m_buffer, 1, m_file_size);
  Close();
  return bWritten;
}

int cVUZ_File::Seek(int iOffset, int iOrigin) {
  if (!IsOpen()) return 0;
  if (IsMemory()) {
    int64_t iBase = 0;
    if (iOrigin == SEEK_CUR) iBase = m_membuffer_position;
    if (iOrigin == SEEK_END) iBase = m_file_size;
    const int64_t iTarget = iBase + iOffset;
    // The end itself is a valid position. With 100 bytes, SEEK_END and -10 gives 90, while
    // SEEK_END and 1 gives 101 and returns -1 with the position unchanged.
    if (iTarget < 0 || iTarget > m_file_size) return -1;
    m_membuffer_position = static_cast<uint32_t>(iTarget);
    return 0;
  }
  return m_file_handle ? QebFseek(m_file_handle, iOffset, iOrigin) : 0;
}

int cVUZ_File::Tell() {
  if (!IsOpen()) return 0;
  if (IsMemory()) return static_cast<int>(m_membuffer_position);
  return m_file_handle ? static_cast<int>(QebFtell(m_file_handle)) : 0;
}

bool cVUZ_File::IsWriteMode() {
  if (IsMemory()) return true;
  if (!IsOpen()) return IsWritable(m_strFileName.c_str());
  return cVUZ_FileSystem::IsWriteModeNumber(m_iMode);
}

bool cVUZ_File::OpenMemory(bool bEnable, int iMode, uint32_t uSize, void* pBuffer) {
  // Also empties the file name, so a name for the write on Close must be set after this call.
  Reset();
  if (!bEnable || uSize == 0) return false;
  m_uFlags |= kFlagMemory | kFlagOpen;
  m_file_size = uSize;
  m_membuffer_position = 0;
  if (pBuffer) {
    m_buffer = static_cast<uint8_t*>(pBuffer);
    m_iMode = iMode;
    return true;
  }
  // For 50 bytes, 54 / 64 + 1 is 1 block, so 64 bytes; for 60 bytes, 64 / 64 + 1 is 2 blocks, so
  // 128. Read and Write still stop at m_file_size, not at this capacity.
  m_uCapacity = static_cast<uint32_t>(((static_cast<uint64_t>(uSize) + 4) / 64 + 1) * 64);
  m_buffer = new uint8_t[m_uCapacity]();
  m_uFlags |= kFlagOwned;
  return true;
}

void cVUZ_File::SetBuffer(void* pBuffer, uint32_t uSize) {
  FreeOwnedBuffer();
  m_buffer = static_cast<uint8_t*>(pBuffer);
  m_file_size = uSize;
  m_membuffer_position = 0;
}

uint8_t* cVUZ_File::DetachBuffer() {
  uint8_t* p = m_buffer;
  // Without the owned flag, Reset no longer deletes the block the caller now holds.
  m_uFlags &= ~(kFlagOwned | kFlagMemory);
  m_buffer = nullptr;
  m_uCapacity = 0;
  m_membuffer_position = 0;
  return p;
}

void cVUZ_File::FreeBuffer() {
  FreeOwnedBuffer();
  m_membuffer_position = 0;
}

void cVUZ_File::SetFileName(const char* pszName) {
  m_strFileName = Folded(pszName);
  m_strFileName.GetWithoutExtension(m_strNameNoExt);
}

// -- statics ---------------------------------------------------------------------------

uint8_t* cVUZ_File::LoadFile(const char* pszName, uint32_t& uSize) {
  uSize = 0;
  if (!pszName || !pszName[0]) return nullptr;
  XFile file;
  if (FAILED(file.Open(pszName, kOpen_Read))) return nullptr;
  XStreamStats stats;
  const bool bStat = SUCCEEDED(file.Stat(&stats)) && stats.uSize <= kMaxFileSize;
  // A failed or oversized Stat gets a zero-length block, which the next test rejects before any
  // read.
  std::unique_ptr<uint8_t[]> pData(new uint8_t[bStat ? stats.uSize : 0]);
  uint32_t uRead = 0;
  if (!bStat || stats.uSize == 0 || FAILED(file.Read(pData.get(), stats.uSize, &uRead)) || uRead == 0) {
    VUZ_Warning("Problem Reading File [%s]", pszName);
    file.Close();
    return nullptr;
  }
  file.Close();
  uSize = uRead;
  return pData.release();
}

FILE* cVUZ_File::OpenFile(const char* pszName, int iMode) {
  if (!pszName || !pszName[0]) return nullptr;
  return FileSystem()->Open(Folded(pszName).c_str(), iMode);
}

void cVUZ_File::CloseFile(FILE* pFile) {
  if (pFile) FileSystem()->Close(pFile);
}

bool cVUZ_File::FileExists(const char* pszName) { return FileSystem()->Exists(pszName); }

bool cVUZ_File::IsStored(const char* pszName) {
  // Returns before failures are silenced, so the two calls below stay paired.
  if (!pszName || !pszName[0]) return false;
  QebQuietFileFailures(true);
  XFile file;
  const bool bOpen = SUCCEEDED(file.Open(pszName, kOpen_Read));
  if (bOpen) file.Close();
  QebQuietFileFailures(false);
  return bOpen;
}

bool cVUZ_File::IsWritable(const char* pszName) { return FileSystem()->IsWritable(pszName); }

int cVUZ_File::GetFileSize(const char* pszName) {
  if (!pszName || !pszName[0]) return 0;
  return FileSystem()->GetFileSize(pszName);
}

uint8_t* cVUZ_File::ReadFileToBuffer(const char* pszName, void* pDst) {
  cVUZ_File file;
  if (!file.ReadAll(pszName, pDst, cVUZ_FileSystem::kModeReadBinary)) return nullptr;
  // Detaching keeps the local file's destructor from deleting the block. The result is pDst when
  // one was given, otherwise a new block the caller frees with delete[].
  return file.DetachBuffer();
}
