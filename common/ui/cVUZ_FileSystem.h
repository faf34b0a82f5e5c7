// The UI's thin door to files on disk: what the UI writes, and the few small
// files it probes or reopens (whole data files are read through the engine's
// storages instead, see cVUZ_File::LoadFile). The PC implementation maps it
// onto C standard I/O; it holds no state, so any thread may use it.
//
// Open modes: 1 "rt", 2 "rb", 3 "wt", 4 "wb", 5 "a"; 6 is a memory file
// written to disk when closed (cVUZ_File only). Text and binary modes are
// the same here: reading accepts CR, LF or both, writing emits LF.
#pragma once

#include <cstdio>

class cVUZ_FileSystem {
 public:
  enum : int {
    kModeReadText = 1,
    kModeReadBinary = 2,
    kModeWriteText = 3,
    kModeWriteBinary = 4,
    kModeAppend = 5,
    kModeMemoryToDisk = 6,
  };

  // The singleton (a cVUZ_FileSystem_PC), created on first use.
  static cVUZ_FileSystem* GetInstance();
  // The stdio mode of modes 1 to 5; null for any other.
  static const char* GetModeString(int iMode);
  static bool IsWriteModeNumber(int iMode) { return iMode >= kModeWriteText && iMode <= kModeAppend; }

  // Called with the file name before any open for writing or appending; its
  // answer is ignored. The initial hook does nothing. Returns the previous.
  using WriteHook = bool (*)(const char* pszName);
  static WriteHook SetWriteHook(WriteHook pfnHook);
  static void CallWriteHook(const char* pszName);

  virtual ~cVUZ_FileSystem() = default;
  virtual void Prepare() {}
  virtual bool IsAvailable() { return false; }
  // Null on failure and for modes outside 1 to 5.
  virtual FILE* Open(const char* pszName, int iMode) = 0;
  virtual int Close(FILE* pFile) = 0;
  virtual bool Exists(const char* pszName) = 0;
  // The stream's size; it is left at its start.
  virtual int GetSize(FILE* pFile) = 0;
  // 0 when the file cannot be opened.
  virtual int GetFileSize(const char* pszName) = 0;
  virtual int Seek(FILE* pFile, int iOffset, int iOrigin) = 0;
  virtual int Tell(FILE* pFile) = 0;
  // False for null arguments or a read error; reaching the end is success.
  virtual bool Read(FILE* pFile, void* pDst, unsigned uSize, unsigned uCount) = 0;
  // True once the file opened, whatever the read gave.
  virtual bool ReadFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) = 0;
  virtual bool ReadTextFile(const char* pszName, void* pDst, unsigned uSize, unsigned uCount) = 0;
  // True when every element was written.
  virtual bool Write(FILE* pFile, const void* pSrc, unsigned uSize, unsigned uCount) = 0;
  virtual bool WriteFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) = 0;
  virtual bool WriteTextFile(const char* pszName, const void* pSrc, unsigned uSize, unsigned uCount) = 0;
  virtual bool IsWritable(const char* pszName) = 0;
};
