/*
 * Reads and writes files either through a C-library handle or through one memory buffer that holds
 * the whole content. Open resets the object and then sets handle, paths, mode and size; Read and
 * Write work on that handle and open m_FullPath themselves when there is none. After OpenMemory
 * the same two calls copy from and to the buffer, and in mode 6 Close writes it to the file.
 * m_bOwnsBuffer decides whether the buffer is freed here or belongs to a caller. Close leaves
 * buffer and size in place, which ReadAll and ReadWholeFile count on.
 */
#include "common/worldsystem/WSRM_File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <new>

#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/base/SysFile.h"

namespace {

bool IsReadMode(int32_t iMode) { return iMode == WSRM_FILE_READ_TEXT || iMode == WSRM_FILE_READ_BINARY; }

// The host file a storage name ("root:/UIData/system/x.txt") is written to:
// the storage's own file when it exists, else the file in the storage's
// folder; a host path as it stands.
std::string HostPathForWrite(const char* pszPath) {
  const char* pszColon = std::strchr(pszPath, ':');
  // A colon at index 0 or 1 ("C:/x") does not count as a storage name; in
  // "root:/UIData/system/x.txt" it stands at index 4, so the lookup goes on.
  if (!pszColon || pszColon - pszPath < 2) return pszPath;
  std::string strHost = QebHostPathOf(pszPath);
  if (!strHost.empty()) return strHost;
  const char* pszSlash = std::strrchr(pszPath, '/');
  if (!pszSlash) return pszPath;
  // For a file that does not exist yet the folder "root:/UIData/system" is looked up instead, and
  // "/x.txt", slash included, is put behind the host folder. When the folder is unknown too, the
  // name is used unchanged.
  strHost = QebHostPathOf(std::string(pszPath, pszSlash).c_str());
  return strHost.empty() ? std::string(pszPath) : strHost + pszSlash;
}

// Opens a normalised host path with the mode: reads go through the data-file
// opener (regular files under the cap only), the rest through fopen.
FILE* OpenHostFile(const char* pszPath, int32_t iMode) {
  if (!pszPath || !*pszPath) return nullptr;
  const char* pszMode = WSRM_File::ModeText(iMode);
  // ModeText gives no text for WSRM_FILE_MEMORY_WRITE or an unknown number, so such a mode opens
  // nothing.
  if (!*pszMode) return nullptr;
  if (IsReadMode(iMode)) {
    sys::DataFileError eError = sys::DataFileError::kNone;
    return sys::OpenDataFileForRead(pszPath, WSRM_File::kMaxReadBytes, eError);
  }
  return std::fopen(HostPathForWrite(pszPath).c_str(), pszMode);
}

// Measures by seeking to the end and then goes back to the start, so the first read after it
// begins at byte 0. A stream that cannot seek or tell counts as size 0.
uint32_t SizeOfOpenFile(FILE* pFile) {
  if (std::fseek(pFile, 0, SEEK_END) != 0) return 0;
  const long long iSize = ftello(pFile);
  std::fseek(pFile, 0, SEEK_SET);
  return iSize > 0 ? static_cast<uint32_t>(iSize) : 0u;
}

}  // namespace

WSRM_File::~WSRM_File() {
  // Close must come before FreeBuffer: in mode 6 it still has to write the buffer to the file.
  Close();
  FreeBuffer();
}

const char* WSRM_File::ModeText(int32_t iMode) {
  switch (iMode) {
    case WSRM_FILE_READ_TEXT:
      return "rt";
    case WSRM_FILE_READ_BINARY:
      return "rb";
    case WSRM_FILE_WRITE_TEXT:
      return "wt";
    case WSRM_FILE_WRITE_BINARY:
      return "wb";
    case WSRM_FILE_APPEND:
      return "a";
    default:
      return "";
  }
}

// Drops the state without writing a memory buffer out; only Close does that. An owned buffer is
// freed, while a caller's buffer stays attached. The paths are cleared too, so a method that still
// needs m_FullPath copies it before calling this.
void WSRM_File::ResetState() {
  if (m_bOwnsBuffer) FreeBuffer();
  if (m_file_handle) {
    std::fclose(m_file_handle);
    m_file_handle = nullptr;
  }
  m_RelativePath.Clear();
  m_FullPath.Clear();
  m_FileName.Clear();
  m_file_size = 0;
  m_membuffer_position = 0;
  m_bOpen = false;
  m_bMemoryMode = false;
  m_mode = 0;
}

void WSRM_File::SetPaths(const WSRM_String& path) {
  m_FullPath = path;
  path.GetFileName(m_FileName);
  m_RelativePath = path;
  // Without a manager there is no root to take off, and the relative path stays equal to the full
  // one.
  if (const WSRM_System* pSystem = WSRM_System::PeekInstance()) {
    const WSRM_String& root = pSystem->GetPaths().GetRoot();
    if (root.HasText()) m_RelativePath.Remove(root.c_str());
  }
}

FILE* WSRM_File::Open(const char* pszPath, int32_t iMode) {
  // The path is copied before ResetState clears m_FullPath, which may be its source. An empty path
  // returns ahead of the reset and leaves the object as it was.
  WSRM_String path(pszPath && *pszPath ? WSRM_String(pszPath) : m_FullPath);
  if (path.IsEmpty()) return nullptr;
  ResetState();
  path.NormaliseSlashes();
  FILE* pFile = OpenHostFile(path.c_str(), iMode);
  if (!pFile) return nullptr;
  m_bOpen = true;
  m_file_handle = pFile;
  SetPaths(path);
  m_mode = iMode;
  m_bMemoryMode = false;
  m_membuffer_position = 0;
  m_file_size = SizeOfOpenFile(pFile);
  return pFile;
}

int32_t WSRM_File::Close() {
  int32_t iResult = 0;
  if (m_bMemoryMode) {
    // Only mode 6 with a buffer and a path reaches the disk; a memory buffer opened with another
    // mode is not written.
    if (m_mode == WSRM_FILE_MEMORY_WRITE && m_buffer && m_FullPath.HasText()) {
      if (FILE* pFile = std::fopen(HostPathForWrite(m_FullPath.c_str()).c_str(), "wb")) {
        if (m_file_size) std::fwrite(m_buffer, 1, m_file_size, pFile);
        iResult = std::fclose(pFile);
      } else {
        iResult = -1;
      }
    }
    m_membuffer_position = 0;
    m_file_handle = nullptr;
  } else if (m_file_handle) {
    if (IsWritable()) std::fflush(m_file_handle);
    iResult = std::fclose(m_file_handle);
    m_file_handle = nullptr;
  }
  m_bOpen = false;
  // Clearing the mode keeps a second Close, such as the destructor's, from writing the memory
  // buffer again. m_file_size is kept on purpose of ReadAll's callers, who ask for it after the
  // file is closed.
  m_mode = 0;
  return iResult;
}

// Serves from the memory buffer when there is one, else loads the file and closes it again. The
// target is chosen in this order: the caller's destination, an attached buffer that is large
// enough, a new owned buffer. A destination has to hold the whole file, as no size is passed to
// check it against.
uint8_t* WSRM_File::ReadAll(const char* pszPath, uint8_t* pDestination, int32_t iMode) {
  if (m_bMemoryMode && m_buffer && m_file_size) {
    QEB_ASSERT(pDestination && "pDestination");
    if (pDestination && pDestination != m_buffer) std::memcpy(pDestination, m_buffer, m_file_size);
    // The result is the internal buffer here, even when the bytes were also copied to the
    // destination.
    return m_buffer;
  }
  // A caller's buffer from an earlier read stays attached for reuse.
  uint8_t* pAttached = !m_bOwnsBuffer ? m_buffer : nullptr;
  const uint32_t uAttachedSize = m_uAttachedSize;
  if (!m_bOpen || !m_file_handle) {
    m_buffer = nullptr;  // Open resets; keep the caller's buffer out of it
    if (!Open(pszPath, iMode)) return nullptr;
  }
  if (m_file_size == 0) {
    Close();
    return nullptr;
  }
  if (m_bOwnsBuffer) FreeBuffer();
  if (pDestination) {
    m_buffer = pDestination;
    m_bOwnsBuffer = false;
  } else if (pAttached && uAttachedSize >= m_file_size + 4u) {
    // The attached buffer needs room for four bytes beyond the content: a file of 100 bytes reuses
    // one of 104 bytes, while one of 103 leads to a new allocation.
    m_buffer = pAttached;
    m_bOwnsBuffer = false;
  } else {
    m_buffer = new (std::nothrow) uint8_t[static_cast<size_t>(m_file_size) + 4]();
    m_bOwnsBuffer = m_buffer != nullptr;
    m_uAllocated = m_buffer ? m_file_size + 4 : 0;
  }
  QEB_ASSERT(m_buffer && "m_buffer");
  if (!m_buffer) {
    Close();
    return nullptr;
  }
  const size_t uRead = std::fread(m_buffer, 1, m_file_size, m_file_handle);
  // A short read is not treated as a failure. The unread tail of an owned buffer is zeroed; a
  // buffer from the caller is left as it is there.
  if (uRead < m_file_size && m_bOwnsBuffer) std::memset(m_buffer + uRead, 0, m_file_size - uRead);
  Close();
  return m_buffer;
}

uint32_t WSRM_File::Read(void* pBuffer, uint32_t uElementSize, uint32_t uCount) {
  // The product is taken in 64 bits: 65536 elements of 65536 bytes would wrap to 0 in 32 bits and
  // pass the range check below.
  const uint64_t uBytes = static_cast<uint64_t>(uElementSize) * uCount;
  if (m_bMemoryMode) {
    // A read that runs past the end copies nothing and leaves the position where it was, so there
    // are no partial reads from memory.
    const bool bInside = m_membuffer_position + uBytes <= m_file_size;
    QEB_ASSERT(bInside && "(m_membuffer_position + (element_size * count)) <= m_file_size");
    if (!bInside || !pBuffer || !m_buffer) return 0;
    std::memcpy(pBuffer, m_buffer + m_membuffer_position, static_cast<size_t>(uBytes));
    m_membuffer_position += static_cast<uint32_t>(uBytes);
    return static_cast<uint32_t>(uBytes);
  }
  // The first Read on a closed object opens the stored path; the handle then stays open, so later
  // calls continue where this one ended.
  if (!m_file_handle) {
    const WSRM_String path = m_FullPath;
    if (!Open(path.c_str(), WSRM_FILE_READ_BINARY)) return 0;
  }
  QEB_ASSERT(m_file_handle && "WSRM_FILE_HANDLE_VALID( m_file_handle )");
  if (!m_file_handle || !pBuffer) return 0;
  return static_cast<uint32_t>(std::fread(pBuffer, uElementSize, uCount, m_file_handle));
}

bool WSRM_File::Write(const void* pData, uint32_t uElementSize, uint32_t uCount) {
  if (!pData) return false;
  // An empty write succeeds before the lazy open below, which would otherwise create the file or
  // cut an existing one to nothing.
  if (uElementSize == 0 || uCount == 0) return true;
  const uint64_t uBytes = static_cast<uint64_t>(uElementSize) * uCount;
  if (m_bMemoryMode) {
    // The memory buffer does not grow: a write has to fit into the size given to OpenMemory, or
    // nothing is copied.
    if (!m_buffer || m_membuffer_position + uBytes > m_file_size) return false;
    std::memcpy(m_buffer + m_membuffer_position, pData, static_cast<size_t>(uBytes));
    m_membuffer_position += static_cast<uint32_t>(uBytes);
    return true;
  }
  if (!m_file_handle) {
    const WSRM_String path = m_FullPath;
    if (!Open(path.c_str(), WSRM_FILE_WRITE_BINARY)) return false;
  }
  return std::fwrite(pData, uElementSize, uCount, m_file_handle) == uCount;
}

bool WSRM_File::WriteBuffer() {
  if (m_file_size == 0 || !m_buffer) return true;
  // Without a usable handle the stored path is opened just for this write, and the object's own
  // mode and position stay untouched. With an open handle the bytes go to its current position and
  // the object is closed afterwards.
  if (m_bMemoryMode || !m_file_handle) {
    FILE* pFile = OpenHostFile(m_FullPath.c_str(), WSRM_FILE_WRITE_BINARY);
    if (!pFile) return true;
    std::fwrite(m_buffer, 1, m_file_size, pFile);
    std::fclose(pFile);
    return true;
  }
  std::fwrite(m_buffer, 1, m_file_size, m_file_handle);
  Close();
  return true;
}

int32_t WSRM_File::Seek(int64_t iOffset, int32_t iOrigin) {
  if (!m_file_handle) return 0;
  return fseeko(m_file_handle, static_cast<off_t>(iOffset), iOrigin);
}

uint32_t WSRM_File::Tell() const {
  if (m_bMemoryMode) return m_membuffer_position;
  if (!m_file_handle) return 0;
  const long long iAt = ftello(m_file_handle);
  return iAt > 0 ? static_cast<uint32_t>(iAt) : 0u;
}

uint32_t WSRM_File::GetSize() {
  // The file is measured only while the object is closed and no size is known; otherwise the
  // remembered size is returned, including the one left after Close.
  if (!m_bOpen && m_file_size == 0 && m_FullPath.HasText()) {
    if (FILE* pFile = OpenHostFile(m_FullPath.c_str(), WSRM_FILE_READ_BINARY)) {
      m_file_size = SizeOfOpenFile(pFile);
      std::fclose(pFile);
    }
  }
  return m_file_size;
}

bool WSRM_File::Exists() {
  if (m_bMemoryMode || m_bOpen) return true;
  if (m_FullPath.IsEmpty()) return false;
  FILE* pFile = OpenHostFile(m_FullPath.c_str(), WSRM_FILE_READ_BINARY);
  if (!pFile) return false;
  std::fclose(pFile);
  return true;
}

bool WSRM_File::IsWritable() const {
  if (m_bMemoryMode) return true;
  // Relies on the enum order: the write and append modes are the unbroken range 3 to 5, below the
  // memory mode handled above.
  if (m_bOpen) return m_mode >= WSRM_FILE_WRITE_TEXT && m_mode <= WSRM_FILE_APPEND;
  return IsFileWritable(m_FullPath.c_str());
}

bool WSRM_File::OpenMemory(bool bEnable, int32_t iMode, uint32_t uSize, uint8_t* pData) {
  const WSRM_String path = m_FullPath;  // the path Close writes to stays
  ResetState();
  m_FullPath = path;
  if (!bEnable || uSize == 0) return false;
  // Counts 64-byte blocks with one always added: size 59 gives 63 / 64 + 1 = 1 block, 64 bytes;
  // size 60 gives 64 / 64 + 1 = 2 blocks, 128 bytes. The 64-bit sum keeps sizes near the 32-bit
  // limit from wrapping before the check.
  const uint64_t uAllocate = ((static_cast<uint64_t>(uSize) + 4) / 64 + 1) * 64;
  QEB_ASSERT(uAllocate < 0xffffffffull && "(membuffer_size)<0xffffffff && \"number does not fit in 32 bits\"");
  if (uAllocate >= 0xffffffffull) return false;
  m_bMemoryMode = true;
  if (pData) {
    // The caller keeps ownership and must keep the buffer alive until this object is closed or
    // lets go of it.
    m_buffer = pData;
    m_bOwnsBuffer = false;
    m_uAllocated = 0;
    m_uAttachedSize = uSize;
  } else {
    m_buffer = new (std::nothrow) uint8_t[uAllocate]();
    if (!m_buffer) {
      m_bMemoryMode = false;
      return false;
    }
    m_bOwnsBuffer = true;
    m_uAllocated = static_cast<uint32_t>(uAllocate);
  }
  // The asked size is stored, not the rounded one, so Read and Write stop there and Close writes
  // no padding.
  m_file_size = uSize;
  m_mode = iMode;
  m_bOpen = true;
  m_membuffer_position = 0;
  return true;
}

// The given size counts both as the capacity that ReadAll may reuse and as the content length that
// WriteBuffer writes.
void WSRM_File::AttachBuffer(uint8_t* pBuffer, uint32_t uSize) {
  if (m_bOwnsBuffer) FreeBuffer();
  m_buffer = pBuffer;
  m_bOwnsBuffer = false;
  m_uAllocated = 0;
  m_uAttachedSize = uSize;
  m_file_size = uSize;
  m_membuffer_position = 0;
}

// Hands the buffer over without freeing it: one allocated here must now be released by the caller
// with delete[]. m_file_size is not cleared.
uint8_t* WSRM_File::DetachBuffer() {
  uint8_t* pBuffer = m_buffer;
  m_buffer = nullptr;
  m_bOwnsBuffer = false;
  m_bOpen = false;
  m_bMemoryMode = false;
  m_membuffer_position = 0;
  m_uAllocated = 0;
  m_uAttachedSize = 0;
  return pBuffer;
}

// A caller's buffer is only forgotten, not deleted.
void WSRM_File::FreeBuffer() {
  if (m_bOwnsBuffer) delete[] m_buffer;
  m_buffer = nullptr;
  m_bOwnsBuffer = false;
  m_membuffer_position = 0;
  m_uAllocated = 0;
  m_uAttachedSize = 0;
}

FILE* WSRM_File::OpenFile(const char* pszPath, int32_t iMode) {
  if (!pszPath || !*pszPath) return nullptr;
  WSRM_String path(pszPath);
  path.NormaliseSlashes();
  return OpenHostFile(path.c_str(), iMode);
}

// Goes through the engine's storage, unlike Exists, which opens the stored path as a host file.
bool WSRM_File::FileExists(const char* pszPath) {
  if (!pszPath || !*pszPath) return false;
  XFile file;
  return SUCCEEDED(file.Open(pszPath, kOpen_Read)) && file.IsOpen();
}

uint32_t WSRM_File::GetFileSize(const char* pszPath) {
  FILE* pFile = OpenFile(pszPath, WSRM_FILE_READ_BINARY);
  if (!pFile) return 0;
  const uint32_t uSize = SizeOfOpenFile(pFile);
  std::fclose(pFile);
  return uSize;
}

bool WSRM_File::IsFileWritable(const char* pszPath) {
  if (!pszPath || !*pszPath) return false;
  struct stat info {};
  if (::stat(pszPath, &info) != 0) return false;
  // Looks at the owner's write bit alone; a file that does not exist counts as not writable.
  return (info.st_mode & S_IWUSR) != 0;
}

uint8_t* WSRM_File::ReadWholeFile(const char* pszPath, uint32_t* pSize) {
  WSRM_File file;
  uint8_t* pBuffer = file.ReadAll(pszPath, nullptr, WSRM_FILE_READ_BINARY);
  if (pSize) *pSize = pBuffer ? file.m_file_size : 0;
  // The buffer has to be detached before the local object goes out of scope, as its destructor
  // would free it.
  return pBuffer ? file.DetachBuffer() : nullptr;
}

uint8_t* WSRM_File::LoadThroughStorage(const char* pszPath, uint32_t& ruSize) {
  ruSize = 0;
  uint8_t* pBuffer = nullptr;
  uint32_t uSize = 0;
  if (pszPath && *pszPath) {
    XFile file;
    if (SUCCEEDED(file.Open(pszPath, kOpen_Read)) && file.IsOpen()) {
      XStreamStats stats{};
      // Empty and oversized files leave pBuffer null and so end in the same warning as a file that
      // does not open.
      if (SUCCEEDED(file.Stat(&stats)) && stats.uSize > 0 && stats.uSize <= kMaxReadBytes) {
        uSize = stats.uSize;
        pBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(uSize) + 1];
        uint32_t uRead = 0;
        // Here a short read is a failure, unlike in ReadAll: the buffer is dropped and ruSize
        // stays 0.
        if (pBuffer && (FAILED(file.Read(pBuffer, uSize, &uRead)) || uRead != uSize)) {
          delete[] pBuffer;
          pBuffer = nullptr;
        }
        if (pBuffer) pBuffer[uSize] = 0;
      }
    }
  }
  if (!pBuffer) {
    WSRM_InternalWarn("Problem Reading File [%s]", pszPath ? pszPath : "");
    return nullptr;
  }
  ruSize = uSize;
  return pBuffer;
}
