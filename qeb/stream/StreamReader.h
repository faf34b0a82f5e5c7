// Reads what StreamWriter wrote: the two-byte mark first (00 FF means the
// writer swapped, so scalars are reversed on reading; any other mark reads
// without swapping), then raw bytes and scalars. A read that delivers fewer
// bytes than asked fails with E_FAIL.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;

class StreamReader {
 public:
  StreamReader() = default;
  virtual ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Takes a reference to the stream and reads the mark.
  HRESULT Attach(IXSequentialStream* pStream);
  // Opens the name for reading through the root storage behind a buffered
  // stream and reads the mark.
  HRESULT Open(const char* pszName);
  HRESULT Detach();

  // Size 1, 2, 3, 4 or 8; on failure the value is untouched when swapping.
  HRESULT ReadScalar(void* pValue, uint32_t nSize);
  virtual HRESULT ReadBytes(void* pBuffer, uint32_t nCount);

  bool IsSwapping() const { return m_bSwap; }
  IXSequentialStream* GetStream() const { return m_pStream; }

 private:
  bool m_bSwap = false;
  IXSequentialStream* m_pStream = nullptr;
};
