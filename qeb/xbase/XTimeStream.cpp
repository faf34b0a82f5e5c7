#include "qeb/xbase/XTimeStream.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XTempString.h"

XTimeStream::XTimeStream(IXSequentialStream* pStream) : m_pStream(pStream), m_strFormat("%7d | ") {
  QEB_ASSERT(pStream != 0);
  if (m_pStream != nullptr) m_pStream->AddRef();
}

XTimeStream::~XTimeStream() {
  if (m_pStream != nullptr) m_pStream->Release();
}

HRESULT XTimeStream::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (m_pStream == nullptr) {
    if (puRead != nullptr) *puRead = 0;
    return E_FAIL;
  }
  return m_pStream->Read(pBuffer, uSize, puRead);
}

HRESULT XTimeStream::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten != nullptr) *puWritten = 0;
  if (m_pStream == nullptr) return E_FAIL;
  XTempString<128> stamp;
  const HRESULT hr = QebWriteLinesPrefixed(m_pStream, pData, uSize, m_bAtLineStart, [&](uint32_t* puLength) {
    // The format comes from the engine's own code, never from data.
    const int n = stamp.Format(static_cast<const char*>(m_strFormat), static_cast<int>(QebGetTimeMs()));
    *puLength = n >= 0 ? static_cast<uint32_t>(n) : stamp.GetCapacity() - 1;
    return stamp.GetText();
  });
  if (SUCCEEDED(hr) && puWritten != nullptr) *puWritten = uSize;
  return hr;
}
