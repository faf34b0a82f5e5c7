// The world resource manager's file: a C-library file handle, or instead a
// whole-file memory buffer, with the paths it was opened under. Files are
// read only when they are regular files below a size cap (a FIFO or a device
// in the place of a data file is refused); text modes write LF line ends and
// leave CR, LF or both to the reader.
//
// A WSRM_File belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/worldsystem/WSRM_String.h"

enum WSRM_FileMode : int32_t {
  WSRM_FILE_READ_TEXT = 1,
  WSRM_FILE_READ_BINARY = 2,
  WSRM_FILE_WRITE_TEXT = 3,
  WSRM_FILE_WRITE_BINARY = 4,
  WSRM_FILE_APPEND = 5,
  // A memory buffer, written to the file with "wb" at Close.
  WSRM_FILE_MEMORY_WRITE = 6,
};

class WSRM_File {
 public:
  // The largest file opened for reading (the world system's files are far
  // smaller).
  static constexpr uint64_t kMaxReadBytes = 256ull << 20;

  WSRM_File() = default;
  ~WSRM_File();
  WSRM_File(const WSRM_File&) = delete;
  WSRM_File& operator=(const WSRM_File&) = delete;

  // The path (or m_FullPath for null or empty) with the mode; the handle or
  // null. The object is reset first and stays closed on failure.
  FILE* Open(const char* pszPath, int32_t iMode);
  // The C library's close result (0 when nothing was open).
  int32_t Close();
  // The whole file: in memory mode the buffer (copied to the destination);
  // otherwise the file is opened when needed and read into the destination
  // or into an owned zero-filled buffer of size + 4 bytes. Null for a file
  // that does not open or is empty.
  uint8_t* ReadAll(const char* pszPath, uint8_t* pDestination, int32_t iMode);
  uint32_t Read(void* pBuffer, uint32_t uElementSize, uint32_t uCount);
  bool Write(const void* pData, uint32_t uElementSize, uint32_t uCount);
  bool WriteBuffer();
  int32_t Seek(int64_t iOffset, int32_t iOrigin);
  uint32_t Tell() const;
  uint32_t GetSize();
  bool Exists();
  bool IsWritable() const;
  bool IsOpen() const { return m_bOpen; }
  bool IsMemoryMode() const { return m_bMemoryMode; }
  // Memory mode on a buffer: the given one (not owned) or a new zero-filled
  // one of size + 4 rounded up to a multiple of 64 (an exact multiple gains
  // 64). False for a false enable or a size of 0.
  bool OpenMemory(bool bEnable, int32_t iMode, uint32_t uSize, uint8_t* pData);
  void AttachBuffer(uint8_t* pBuffer, uint32_t uSize);
  uint8_t* DetachBuffer();
  void FreeBuffer();

  // The path the next Open or Close (memory mode 6) uses.
  void SetFullPath(const char* pszPath) { m_FullPath = pszPath; }
  const WSRM_String& GetFullPath() const { return m_FullPath; }
  const WSRM_String& GetRelativePath() const { return m_RelativePath; }
  const WSRM_String& GetFileName() const { return m_FileName; }
  uint8_t* GetBuffer() const { return m_buffer; }
  // Bytes allocated for an owned memory buffer (0 for none or a caller's).
  uint32_t GetAllocatedSize() const { return m_uAllocated; }
  int32_t GetMode() const { return m_mode; }

  // The path normalised and opened with the mode's text; null for an empty
  // path.
  static FILE* OpenFile(const char* pszPath, int32_t iMode);
  // True when the engine's file opens the path (storage search path,
  // aliases) for reading.
  static bool FileExists(const char* pszPath);
  static uint32_t GetFileSize(const char* pszPath);
  static bool IsFileWritable(const char* pszPath);
  // The whole file in a buffer of size + 4 bytes (terminated), freed by the
  // caller with delete[]; null when it cannot be read.
  static uint8_t* ReadWholeFile(const char* pszPath, uint32_t* pSize);
  // The whole file through the engine's storage search path (aliases such
  // as "common:" work), freed by the caller with delete[]. A file that does
  // not read or is empty is warned "Problem Reading File [%s]" and gives
  // null. The buffer holds a terminating zero after the bytes.
  static uint8_t* LoadThroughStorage(const char* pszPath, uint32_t& ruSize);
  // The C-library mode text of a mode ("" for any other value).
  static const char* ModeText(int32_t iMode);

 private:
  void ResetState();
  void SetPaths(const WSRM_String& path);

  bool m_bOwnsBuffer = false;
  bool m_bOpen = false;
  bool m_bMemoryMode = false;
  WSRM_String m_RelativePath;
  WSRM_String m_FullPath;
  WSRM_String m_FileName;
  FILE* m_file_handle = nullptr;
  uint32_t m_file_size = 0;
  uint8_t* m_buffer = nullptr;
  int32_t m_mode = 0;
  uint32_t m_membuffer_position = 0;
  uint32_t m_uAllocated = 0;
  uint32_t m_uAttachedSize = 0;  // bytes of a caller's buffer
};
