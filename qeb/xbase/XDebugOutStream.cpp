/*
 * Passes written bytes straight to stderr and reports the requested size as written; reading
 * yields zero bytes and E_NOTIMPL.
 */
#include "qeb/xbase/XDebugOutStream.h"

#include <cstdio>

HRESULT XDebugOutStream::Read(void*, uint32_t, uint32_t* puRead) {
  if (puRead != nullptr) *puRead = 0;
  return E_NOTIMPL;
}

HRESULT XDebugOutStream::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (pData != nullptr && uSize != 0) std::fwrite(pData, 1, uSize, stderr);
  if (puWritten != nullptr) *puWritten = uSize;
  return S_OK;
}
