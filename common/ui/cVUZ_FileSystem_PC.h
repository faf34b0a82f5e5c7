// The UI file system on C standard I/O (see cVUZ_FileSystem). Reads open
// through the data door (sys/base/SysFile.h): regular files only, never
// blocking, at most kMaxReadBytes.
#pragma once

#include <cstdint>

#include "common/ui/cVUZ_FileSystem.h"

class cVUZ_FileSystem_PC : public cVUZ_FileSystem {
 public:
  // Sizes are ints in this interface: a file above this is refused.
  static constexpr uint64_t kMaxReadBytes = 0x7fffffffull;

  bool IsAvailable() override { return true; }
  FILE* Open(const char* pszName, int iMode) override;
  int Close(FILE* pFile) override;
  bool Exists(const char* pszName) override;
  int GetSize(FILE* pFile) override;
  int GetFileSize(const char* pszName) override;
  int Seek(FILE* pFile, int iOffset, int iOrigin) override;
  int Tell(FILE* pFile) override;
  bool Read(FILE* pFile, void* pDst, unsigned uSize, unsigned uCount) override;
  bool ReadFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) override;
  bool ReadTextFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) override;
  bool Write(FILE* pFile, const void* pSrc, unsigned uSize, unsigned uCount) override;
  bool WriteFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) override;
  bool WriteTextFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) override;
  bool IsWritable(const char* pszName) override;

 private:
  bool ReadWhole(const char* pszName, int iMode, void* pDst, unsigned uSize, unsigned uCount, bool bOpenIsSuccess);
  bool WriteWhole(const char* pszName, int iMode, const void* pSrc, unsigned uSize, unsigned uCount);
};
