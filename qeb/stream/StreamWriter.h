// Writes raw bytes and scalars of 1, 2, 3, 4 or 8 bytes to a stream after a
// two-byte byte-order mark: FF 00 for a file in the host's little-endian
// order, 00 FF when every scalar is written byte-reversed. The writer knows
// nothing of the records it carries.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;

class StreamWriter {
 public:
  static constexpr uint16_t kMark = 0x00FF;
  static constexpr uint16_t kSwappedMark = 0xFF00;

  StreamWriter() = default;
  virtual ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Takes a reference to the stream, stores the flag and writes the mark.
  HRESULT Attach(IXSequentialStream* pStream, bool bSwap);
  // Opens the name for writing through the root storage and attaches it.
  HRESULT Open(const char* pszName, bool bSwap);
  HRESULT Detach();

  // Size 1, 2, 3, 4 or 8; byte-reversed when swapping.
  HRESULT WriteScalar(const void* pValue, uint32_t nSize);
  // The stream's Write. A write the stream does not complete fails.
  virtual HRESULT WriteBytes(const void* pBuffer, uint32_t nCount);

  bool IsSwapping() const { return m_bSwap; }
  IXSequentialStream* GetStream() const { return m_pStream; }

 private:
  bool m_bSwap = false;
  IXSequentialStream* m_pStream = nullptr;
};
