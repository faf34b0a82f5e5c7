/*
 * Carries out the UI's file operations on stdio streams. Every open goes through Open, which
 * splits by mode: writes call the hook and then QebFopen, reads go to sys::OpenDataFileForRead.
 * The whole-file calls share ReadWhole and WriteWhole, which open, transfer once and close, so no
 * stream outlives them.
 */
#include "common/ui/cVUZ_FileSystem_PC.h"

#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileAccess.h"

FILE* cVUZ_FileSystem_PC::Open(const char* pszName, int iMode) {
  const char* pszMode = GetModeString(iMode);
  if (!pszName || !pszName[0] || !pszMode) return nullptr;
  if (IsWriteModeNumber(iMode)) {
    // Runs before the open, because the "wt" and "wb" modes empty an existing file.
    CallWriteHook(pszName);
    return QebFopen(pszName, pszMode);
  }
  // Reads go through the data door: regular files only, never blocking,
  // and no larger than the interface's int sizes can tell.
  sys::DataFileError eError = sys::DataFileError::kNone;
  FILE* pFile = sys::OpenDataFileForRead(pszName, kMaxReadBytes, eError);
  QebStirEntropy();
  return pFile;
}

int cVUZ_FileSystem_PC::Close(FILE* pFile) { return QebFclose(pFile); }

// Means that the file can be opened for reading, so one larger than kMaxReadBytes counts as
// absent.
bool cVUZ_FileSystem_PC::Exists(const char* pszName) {
  FILE* pFile = Open(pszName, kModeReadBinary);
  if (!pFile) return false;
  Close(pFile);
  return true;
}

// Measures by seeking to the end, then rewinds, so a caller's earlier position in the stream is
// lost.
int cVUZ_FileSystem_PC::GetSize(FILE* pFile) {
  if (!pFile) return 0;
  QebFseek(pFile, 0, SEEK_END);
  const long lSize = QebFtell(pFile);
  QebFseek(pFile, 0, SEEK_SET);
  // Sizes that do not fit the interface's int count as nothing.
  return (lSize < 0 || lSize > 0x7fffffffL) ? 0 : static_cast<int>(lSize);
}

int cVUZ_FileSystem_PC::GetFileSize(const char* pszName) {
  FILE* pFile = Open(pszName, kModeReadBinary);
  if (!pFile) return 0;
  const int iSize = GetSize(pFile);
  Close(pFile);
  return iSize;
}

int cVUZ_FileSystem_PC::Seek(FILE* pFile, int iOffset, int iOrigin) { return QebFseek(pFile, iOffset, iOrigin); }

int cVUZ_FileSystem_PC::Tell(FILE* pFile) { return static_cast<int>(QebFtell(pFile)); }

bool cVUZ_FileSystem_PC::Read(FILE* pFile, void* pDst, unsigned uSize, unsigned uCount) {
  if (!pDst || !pFile) return false;
  QebFread(pDst, uSize, uCount, pFile);
  // Only the stream's error flag counts: asking for 100 bytes of a 40-byte file returns true, and
  // the caller is not told of the shorter length.
  return std::ferror(pFile) == 0;
}

bool cVUZ_FileSystem_PC::ReadWhole(const char* pszName, int iMode, void* pDst, unsigned uSize, unsigned uCount,
                                   bool bOpenIsSuccess) {
  // A null pDst is refused before anything is opened, even where opening alone would count as
  // success.
  if (!pszName || !pDst) return false;
  FILE* pFile = Open(pszName, iMode);
  if (!pFile) return false;
  const bool bRead = Read(pFile, pDst, uSize, uCount);
  Close(pFile);
  return bOpenIsSuccess || bRead;
}

bool cVUZ_FileSystem_PC::ReadFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) {
  return ReadWhole(pszName, kModeReadBinary, pDst, uSize, uCount, true);
}

bool cVUZ_FileSystem_PC::ReadTextFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) {
  return ReadWhole(pszName, kModeReadText, pDst, uSize, uCount, false);
}

bool cVUZ_FileSystem_PC::Write(FILE* pFile, const void* pSrc, unsigned uSize, unsigned uCount) {
  if (!pSrc || !pFile) return false;
  // Compares elements, not bytes: 7 of 10 four-byte elements written gives false.
  return QebFwrite(pSrc, uSize, uCount, pFile) == uCount;
}

bool cVUZ_FileSystem_PC::WriteWhole(const char* pszName, int iMode, const void* pSrc, unsigned uSize,
                                    unsigned uCount) {
  // Tested before Open, since opening for writing would already have emptied the existing file.
  if (!pszName || !pSrc) return false;
  FILE* pFile = Open(pszName, iMode);
  if (!pFile) return false;
  const bool bWritten = Write(pFile, pSrc, uSize, uCount);
  Close(pFile);
  return bWritten;
}

bool cVUZ_FileSystem_PC::WriteFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) {
  return WriteWhole(pszName, kModeWriteBinary, pSrc, uSize, uCount);
}

bool cVUZ_FileSystem_PC::WriteTextFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) {
  return WriteWhole(pszName, kModeWriteText, pSrc, uSize, uCount);
}

bool cVUZ_FileSystem_PC::IsWritable(const char* pszName) { return sys::IsPathWritable(pszName); }
