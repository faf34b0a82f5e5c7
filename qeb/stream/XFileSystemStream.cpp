/*
 * Moves bytes between callers and a host file through a C FILE, and keeps a 32-bit copy of the
 * file position in m_nPosition. Open finds the host path, opens the FILE and sets that copy; Read,
 * Write and Seek advance it themselves and ask ftell again when a transfer falls short or a seek
 * fails. m_nLastOperation remembers the direction of the last transfer, since C wants a reposition
 * between reading and writing one FILE. A FILE handed in by the caller is used the same way but is
 * not closed here.
 */
#include "qeb/stream/XFileSystemStream.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/QebEntropy.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace {

// The host mode for the open flags: "r" for read, then "a" for append or
// else "w" for write, then "b". Read combined with write or append opens
// for both.
const char* HostMode(uint32_t uFlags) {
  const bool r = (uFlags & kOpen_Read) != 0;
  const bool a = (uFlags & kOpen_Append) != 0;
  const bool w = (uFlags & kOpen_Write) != 0;
  if (r && a) return "a+b";
  // The "w" modes empty an existing file, "a+b" does not. Append is tested first, so a request
  // with read, append and write keeps the old contents.
  if (r && w) return "w+b";
  if (r) return "rb";
  if (a) return "ab";
  if (w) return "wb";
  return nullptr;
}

// Files the stream reads are addressed with 32-bit positions.
constexpr uint64_t kFsStreamMaxReadSize = 0xFFFFFFFFull;

// A FIFO or socket in the place of a file would block the open or take the
// bytes somewhere else: only files (or nothing yet) are opened for writing.
FILE* FsStreamOpenForWrite(const char* pszName, const char* pszMode) {
  struct stat st;
  if (::stat(pszName, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    // ENXIO, unlike ENOENT, keeps Open from retrying with another spelling of the name.
    errno = ENXIO;
    return nullptr;
  }
  return std::fopen(pszName, pszMode);
}

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

}  // namespace

bool XFileSystemStream::ResolveHostPath(const char* pszName, bool bForWrite, XString& strOut) {
  if (!pszName || !*pszName) return false;
  struct stat st;
  if (::stat(pszName, &st) == 0) {
    strOut = pszName;
    return true;
  }
  // Look the path up again ignoring letter case, from the root for an
  // absolute path, from the working folder otherwise.
  std::string root, found;
  const char* rel = pszName;
  // The root carries the leading slash and rel the rest: "//data/x" is looked up as "data/x" below
  // "/".
  if (*rel == '/') {
    root = "/";
    while (*rel == '/') ++rel;
  }
  const bool ok = bForWrite ? sys::ResolveForWrite(root, rel, found) : sys::ResolveCaseInsensitive(root, rel, found);
  if (!ok) return false;
  // Brings the match back to the form of the name: "./Data/x" becomes "Data/x", and "//Data/x"
  // becomes "/Data/x".
  if (root.empty() && found.compare(0, 2, "./") == 0) found.erase(0, 2);
  if (root == "/" && found.compare(0, 2, "//") == 0) found.erase(0, 1);
  strOut = found.c_str();
  return true;
}

XFileSystemStream::XFileSystemStream(IXStorage* pStorage) : m_pStorage(pStorage) {
  if (m_pStorage) m_pStorage->AddRef();
  QebRegisterEntropyPool();
}

XFileSystemStream::XFileSystemStream(FILE* pExternalFile) : m_pFile(pExternalFile), m_bExternal(true) {
  if (m_pFile) {
    long pos = std::ftell(m_pFile);
    m_nPosition = pos < 0 ? 0 : uint32_t(pos);
  }
}

XFileSystemStream::~XFileSystemStream() {
  CloseFile();
  if (m_pStorage) {
    // The member is cleared before Release, so nothing run by that call finds the old pointer
    // here.
    IXStorage* p = m_pStorage;
    m_pStorage = nullptr;
    p->Release();
  }
}

void XFileSystemStream::CloseFile() {
  // A caller's FILE is only let go, so calling Open on a wrapping stream leaves that FILE open.
  if (m_pFile && !m_bExternal) QebFclose(m_pFile);
  m_pFile = nullptr;
  m_bExternal = false;
}

void XFileSystemStream::RefreshPosition() {
  // ftell fails on a FILE without a position, such as a pipe; the position then counts as 0.
  long pos = m_pFile ? std::ftell(m_pFile) : -1;
  m_nPosition = pos < 0 ? 0 : uint32_t(pos);
}

// Needs an open file: m_pFile goes to fileno unchecked.
bool XFileSystemStream::FileLength(uint32_t& uLength) {
  struct stat st;
  if (::fstat(fileno(m_pFile), &st) != 0) return false;
  // Buffered writes not yet on the host count too.
  uint64_t len = uint64_t(st.st_size);
  long pos = std::ftell(m_pFile);
  // With 100 bytes on the host and 20 more still buffered, ftell says 120 and the length is 120.
  if (pos > 0 && uint64_t(pos) > len) len = uint64_t(pos);
  uLength = len > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(len);
  return true;
}

// The old file is closed first, so a failed Open leaves the stream with no file at all.
HRESULT XFileSystemStream::Open(const char* pszName, uint32_t uFlags) {
  CloseFile();
  const char* mode = HostMode(uFlags);
  FILE* f = nullptr;
  if (mode && pszName && *pszName) {
    const bool bWrite = (uFlags & (kOpen_Write | kOpen_Append)) != 0;
    if (!bWrite) {
      // Reads go through the data layer's one safe open: regular files
      // only, never blocking, within what 32-bit positions can address.
      sys::DataFileError eError = sys::DataFileError::kNone;
      f = sys::OpenDataFileForRead(pszName, kFsStreamMaxReadSize, eError);
      // Only a missing file is looked up again; one that was refused for another reason stays
      // refused.
      if (!f && eError == sys::DataFileError::kNotFound) {
        XString strHost;
        if (ResolveHostPath(pszName, false, strHost) && strHost != pszName)
          f = sys::OpenDataFileForRead(strHost.c_str(), kFsStreamMaxReadSize, eError);
      }
    } else {
      f = FsStreamOpenForWrite(pszName, mode);
      // The write modes create a missing file, so ENOENT here points to a leading folder that was
      // not found as spelled.
      if (!f && errno == ENOENT) {
        XString strHost;
        if (ResolveHostPath(pszName, true, strHost) && strHost != pszName) f = FsStreamOpenForWrite(strHost.c_str(), mode);
      }
    }
  }
  QebStirEntropy();
  if (!f) return XSTREAM_E_OPENFAILED;
  m_pFile = f;
  m_bExternal = false;
  // Where an append FILE starts out is up to the C library; seeking makes the first reported
  // position the end of the file.
  if (uFlags & kOpen_Append) std::fseek(m_pFile, 0, SEEK_END);
  RefreshPosition();
  m_nLastOperation = kLastNone;
  m_strName = pszName;
  return S_OK;
}

HRESULT XFileSystemStream::Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) {
  if (pnRead) *pnRead = 0;
  QEB_ASSERT(m_pFile);
  if (!m_pFile) return nByteCount ? XSTREAM_E_READFAILED : S_OK;
  if (m_nLastOperation == kLastWrite) {
    // A seek by 0 moves nothing but satisfies C's rule for turning from writing to reading.
    if (std::fseek(m_pFile, 0, SEEK_CUR) != 0) return E_FAIL;
  }
  uint32_t length = 0;
  if (!FileLength(length)) return E_FAIL;
  // Clipping to the length makes a read at the end succeed with 0 bytes. At position 90 of 100, a
  // request for 32 becomes 10.
  uint32_t count = m_nPosition < length ? length - m_nPosition : 0;
  if (nByteCount < count) count = nByteCount;
  size_t got = 0;
  if (count) {
    if (!pBuffer) return E_POINTER;
    got = std::fread(pBuffer, 1, count, m_pFile);
    if (got == count)
      m_nPosition += count;
    else
      RefreshPosition();
  }
  if (pnRead) *pnRead = uint32_t(got);
  m_nLastOperation = kLastRead;
  // Bytes were there but none came: a failure. A partial read succeeds, and *pnRead tells how much
  // arrived.
  return (got == 0 && count != 0) ? XSTREAM_E_READFAILED : S_OK;
}

HRESULT XFileSystemStream::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  if (pnWritten) *pnWritten = 0;
  QEB_ASSERT(m_pFile);
  if (!m_pFile) return E_FAIL;
  if (nByteCount == 0) return S_OK;
  if (!pData) return E_POINTER;
  if (m_nLastOperation == kLastRead) {
    // The same turn as in Read, from reading to writing.
    if (std::fseek(m_pFile, 0, SEEK_CUR) != 0) return E_FAIL;
  }
  size_t put = std::fwrite(pData, 1, nByteCount, m_pFile);
  if (put == nByteCount)
    m_nPosition += nByteCount;
  else
    RefreshPosition();
  if (pnWritten) *pnWritten = uint32_t(put);
  m_nLastOperation = kLastWrite;
  return put == nByteCount ? S_OK : E_FAIL;
}

HRESULT XFileSystemStream::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nPosition;
  if (uOrigin > XSTREAM_SEEK_END) return XSTREAM_E_BADORIGIN;
  if (!m_pFile) return XSTREAM_E_SEEKFAILED;
  int rc = 0;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      // Nothing moved, so m_nLastOperation stays and the next Read or Write still makes its own
      // turn if it needs one.
      if (uint32_t(nOffset) == m_nPosition) return S_OK;
      rc = std::fseek(m_pFile, long(nOffset), SEEK_SET);
      if (rc == 0) m_nPosition = uint32_t(nOffset);
      break;
    case XSTREAM_SEEK_CUR:
      if (nOffset == 0) return S_OK;
      rc = std::fseek(m_pFile, long(nOffset), SEEK_CUR);
      // Unsigned wrap handles negative offsets: 100 plus uint32_t(-10) is 90.
      if (rc == 0) m_nPosition += uint32_t(nOffset);
      break;
    default:
      rc = std::fseek(m_pFile, long(nOffset), SEEK_END);
      // The end is known only to the host, so the new position is asked for instead of computed.
      if (rc == 0) RefreshPosition();
      break;
  }
  m_nLastOperation = kLastNone;
  if (rc != 0) {
    RefreshPosition();
    return XSTREAM_E_SEEKFAILED;
  }
  return S_OK;
}

HRESULT XFileSystemStream::SetSize(uint32_t) { return S_OK; }

HRESULT XFileSystemStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  if (!m_pFile) return E_FAIL;
  long old = std::ftell(m_pFile);
  // The size is found by going to the end and back, which counts buffered writes too; m_nPosition
  // stays valid because the old place is restored.
  if (old < 0 || std::fseek(m_pFile, 0, SEEK_END) != 0) return E_FAIL;
  long end = std::ftell(m_pFile);
  std::fseek(m_pFile, old, SEEK_SET);
  m_nLastOperation = kLastNone;
  if (end < 0) return E_FAIL;
  pStats->uSize = uint64_t(end) > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(end);
  // Points into the stream's own string, so the caller must not free it or use it after the stream
  // is gone.
  pStats->pszName = m_strName.c_str();
  pStats->uKind = 2;
  return S_OK;
}

HRESULT XFileSystemStream::Flush() {
  QEB_ASSERT(m_pFile);
  if (!m_pFile) return E_FAIL;
  // Buffered bytes that the host cannot take are a failed write.
  return std::fflush(m_pFile) == 0 ? S_OK : E_FAIL;
}

HRESULT XFileSystemStream::GetFileInfo(const char* pszFileName, XFileInfo* pInfo) {
  if (!pInfo) return E_POINTER;
  XString strHost;
  struct stat st;
  // Works on the named file, not the open one. On failure the caller gets a default XFileInfo, not
  // stale values.
  if (!pszFileName || !ResolveHostPath(pszFileName, false, strHost) || ::stat(strHost.c_str(), &st) != 0) {
    *pInfo = XFileInfo();
    return E_FAIL;
  }
  // One second and 500 ns after 1970 gives 116444736000000000 + 10000000 + 5. Times before 1970
  // work too, as the negative seconds wrap and the sum wraps back.
  const uint64_t ticks = kEpochDifference + uint64_t(int64_t(st.st_mtim.tv_sec)) * 10000000ull +
                         uint64_t(st.st_mtim.tv_nsec) / 100u;
  pInfo->uLastWriteLow = uint32_t(ticks);
  pInfo->uLastWriteHigh = uint32_t(ticks >> 32);
  pInfo->uSize = uint32_t(uint64_t(st.st_size));
  return S_OK;
}

// Null when memory runs out; the FILE stays the caller's to close either way.
IXExtendedStream* QebCreateFileSystemStream(FILE* pFile) {
  XFileSystemStream* p = new (std::nothrow) XFileSystemStream(pFile);
  if (!p) return nullptr;
  p->AddRef();
  return p;
}
