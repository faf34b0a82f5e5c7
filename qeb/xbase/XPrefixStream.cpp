/*
 * Forwards reads unchanged and writes with a prefix at each line start, holding a reference on the
 * wrapped stream for as long as it lives.
 */
#include "qeb/xbase/XPrefixStream.h"

#include "qeb/xbase/QebAssert.h"

XPrefixStream::XPrefixStream(IXSequentialStream* pStream) : m_pStream(pStream), m_TextStream(this) {
  QEB_ASSERT(pStream != 0);
  if (m_pStream != nullptr) m_pStream->AddRef();
}

XPrefixStream::~XPrefixStream() {
  if (m_pStream != nullptr) m_pStream->Release();
}

HRESULT XPrefixStream::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (m_pStream == nullptr) {
    if (puRead != nullptr) *puRead = 0;
    return E_FAIL;
  }
  return m_pStream->Read(pBuffer, uSize, puRead);
}

HRESULT XPrefixStream::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  // Cleared first, so a failure part way reports 0 even if some lines went out.
  if (puWritten != nullptr) *puWritten = 0;
  if (m_pStream == nullptr) return E_FAIL;
  const HRESULT hr = QebWriteLinesPrefixed(m_pStream, pData, uSize, m_bAtLineStart, [this](uint32_t* puLength) {
    *puLength = m_strPrefix.GetLength();
    return static_cast<const char*>(m_strPrefix);
  });
  // Counts the caller's bytes only, without the prefixes.
  if (SUCCEEDED(hr) && puWritten != nullptr) *puWritten = uSize;
  return hr;
}
