// cVUZ_File: a UI file on disk (through cVUZ_FileSystem) or purely in
// memory, plus the UI's whole-file loader, which reads through the engine's
// storages and archives.
//
// A file is closed, open on disk (a stream, modes 1 to 5) or open in memory
// (a buffer of fixed size and a position). Open and OpenMemory start from
// Reset(); Close keeps the names, the size and the buffer, so a closed file
// reopens from its stored name. One file object belongs to one thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/ui/cVUZ_String.h"

class cVUZ_File {
 public:
  static constexpr uint32_t kFlagOwned = 1;   // the buffer is freed by Reset
  static constexpr uint32_t kFlagOpen = 2;
  static constexpr uint32_t kFlagMemory = 4;
  // Whole-file reads refuse larger files rather than allocate for them.
  static constexpr uint32_t kMaxFileSize = 256u << 20;

  cVUZ_File() { Reset(); }
  ~cVUZ_File() { Reset(); }
  cVUZ_File(const cVUZ_File&) = delete;
  cVUZ_File& operator=(const cVUZ_File&) = delete;

  void Reset();
  // Opens name (separators folded to '/'), or the stored name when name is
  // null or "". Null on failure, and the file is then reset with no name.
  FILE* Open(const char* pszName, int iMode);
  // A memory file in mode 6 is written to its file name first.
  void Close();
  bool Exists();
  uint32_t GetSize();
  // Reads the whole file into dst (which must hold it), a buffer given with
  // SetBuffer, or a new owned zero-filled buffer of size + 4 bytes; then
  // closes. Null when nothing could be read.
  uint8_t* ReadAll(const char* pszName, void* pDst, int iMode);
  // Bytes (memory) or whole elements (disk) read; a memory read past the end
  // is refused whole.
  uint32_t Read(void* pDst, uint32_t uSize, uint32_t uCount);
  // A memory file never grows: a write past its size fails.
  bool Write(const void* pData, uint32_t uLength);
  // Writes the buffer to the open disk file and closes it; true when there
  // was nothing to write or every byte was written.
  bool WriteBuffer();
  int Seek(int iOffset, int iOrigin);
  int Tell();
  bool IsWriteMode();
  // Without a buffer: an owned zero-filled one, the smallest multiple of 64
  // above size + 4 bytes (mode stays 0). False when not enabled or size 0.
  bool OpenMemory(bool bEnable, int iMode, uint32_t uSize, void* pBuffer);
  void SetBuffer(void* pBuffer, uint32_t uSize);
  // Hands the buffer to the caller (who frees it with delete[] when it was
  // the file's own).
  uint8_t* DetachBuffer();
  // Frees the buffer when it is the file's own; a caller's buffer is only
  // dropped.
  void FreeBuffer();
  // The name a memory file in mode 6 is written to.
  void SetFileName(const char* pszName);

  bool IsOpen() const { return (m_uFlags & kFlagOpen) != 0; }
  bool IsMemory() const { return (m_uFlags & kFlagMemory) != 0; }
  bool HasBuffer() const { return m_buffer != nullptr; }
  FILE* GetHandle() const { return m_file_handle; }
  const cVUZ_String& GetFileName() const { return m_strFileName; }
  const cVUZ_String& GetNameWithoutExtension() const { return m_strNameNoExt; }
  uint32_t GetFlags() const { return m_uFlags; }
  int GetMode() const { return m_iMode; }
  uint8_t* GetBuffer() const { return m_buffer; }
  // Bytes of the file's own buffer (0 for a caller's buffer).
  uint32_t GetBufferCapacity() const { return m_uCapacity; }

  // The UI's whole-file loader, through the engine's storages: exactly the
  // file's bytes (no terminator) in a block the caller frees with delete[].
  // Null (size 0) when the file cannot be opened (silently) or read, or is
  // empty or larger than kMaxFileSize ("Problem Reading File [%s]").
  static uint8_t* LoadFile(const char* pszName, uint32_t& uSize);
  static FILE* OpenFile(const char* pszName, int iMode);
  static void CloseFile(FILE* pFile);
  static bool FileExists(const char* pszName);
  // Whether the engine's storage (aliases such as "root:" included) holds
  // the file; asking is not reported as a missing file.
  static bool IsStored(const char* pszName);
  static bool IsWritable(const char* pszName);
  static int GetFileSize(const char* pszName);
  static uint8_t* ReadFileToBuffer(const char* pszName, void* pDst);

 private:
  void FreeOwnedBuffer();

  uint32_t m_uFlags = 0;
  cVUZ_String m_strFileName;
  cVUZ_String m_strNameNoExt;
  FILE* m_file_handle = nullptr;
  uint32_t m_file_size = 0;
  uint8_t* m_buffer = nullptr;
  int m_iMode = 0;
  uint32_t m_membuffer_position = 0;
  uint32_t m_uCapacity = 0;
};
