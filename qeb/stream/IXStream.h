// The engine's byte-stream interfaces.
//
// Every operation returns a 32-bit result code (negative = failure) unless
// stated otherwise. Streams are reference-counted engine objects.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID IID_IXSequentialStream = {0x6BCBAC72, 0x2166, 0x4D46, {0x8E, 0xF2, 0xB0, 0x30, 0x0A, 0xBD, 0xB2, 0x96}};
inline constexpr GUID IID_IXStream = {0x6D19D7F3, 0x3710, 0x43B3, {0xB3, 0x70, 0x05, 0x60, 0x58, 0x1F, 0x36, 0xD0}};
inline constexpr GUID IID_IXMemoryMappedStream = {
    0x12F9A66D, 0x6AEF, 0x4826, {0xBE, 0x00, 0x72, 0x39, 0x39, 0x44, 0x67, 0x18}};
inline constexpr GUID IID_IXExtendedStream = {
    0x7F3804E1, 0xC4B1, 0x49A9, {0xA4, 0x70, 0xAC, 0x78, 0x6B, 0x71, 0x88, 0x46}};

// Result codes of streams and storages.
inline constexpr HRESULT XSTREAM_E_READFAILED = SysResult(0x90000001u);   // no byte read, stream not ended
inline constexpr HRESULT XSTREAM_E_BADORIGIN = SysResult(0x90000002u);    // Seek origin not 0, 1 or 2
inline constexpr HRESULT XSTREAM_E_SEEKFAILED = SysResult(0x90000003u);   // Seek beyond the end
inline constexpr HRESULT XSTREAM_E_OPENFAILED = SysResult(0x90000004u);   // a storage could not open a file

// Seek origins.
enum : uint32_t { XSTREAM_SEEK_SET = 0, XSTREAM_SEEK_CUR = 1, XSTREAM_SEEK_END = 2 };

// What GetBuffer reports: the first byte and the bytes allocated.
struct XStreamBuffer {
  uint8_t* pData = nullptr;
  uint32_t uCapacity = 0;
};

// File information: the last-write time as the two halves of a 64-bit count
// of 100-nanosecond intervals since 1601-01-01 (UTC), and the low 32 bits
// of the size. All zero on failure.
struct XFileInfo {
  uint32_t uLastWriteLow = 0;
  uint32_t uLastWriteHigh = 0;
  uint32_t uSize = 0;
};

// What Stat reports.
struct XStreamStats {
  uint32_t uSize = 0;              // bytes of data in the stream
  const char* pszName = nullptr;   // the stream's name (may be null)
  uint32_t uKind = 2;              // always 2
};

class IXSequentialStream : public IXUnknown {
 public:
  // Reads up to uSize bytes; the count read goes to *puRead when given.
  virtual HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) = 0;
  // Writes uSize bytes; the count written goes to *puWritten when given.
  virtual HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) = 0;
};

class IXStream : public IXSequentialStream {
 public:
  // Moves to offset from origin (0 start, 1 current, 2 end); the position
  // before the seek goes to *puPrevious when given.
  virtual HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) = 0;
  virtual HRESULT SetSize(uint32_t uSize) = 0;
  virtual HRESULT Stat(XStreamStats* pStats) = 0;
  // True only for a stream that reads an entry of a WAD archive.
  virtual bool QueryFlag() = 0;
};

// A stream over one block of memory that can hand out that block.
class IXMemoryMappedStream : public IXStream {
 public:
  virtual HRESULT GetBuffer(XStreamBuffer* pBuffer) = 0;
};

// A stream of a host file.
class IXExtendedStream : public IXStream {
 public:
  virtual HRESULT Flush() = 0;
  virtual HRESULT GetFileInfo(const char* pszFileName, XFileInfo* pInfo) = 0;
};
