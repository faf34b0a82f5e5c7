/*
 * Writes raw bytes and scalars to a referenced stream, with a mark in front that tells a reader
 * whether scalars are reversed. Attach fixes the byte order and writes the mark, so it has to come
 * before any data; all output passes through WriteBytes, which treats a partial write as a
 * failure.
 */
#include "qeb/stream/StreamWriter.h"

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

StreamWriter::~StreamWriter() { Detach(); }

HRESULT StreamWriter::Attach(IXSequentialStream* pStream, bool bSwap) {
  // Referencing the new stream before releasing the old one keeps it alive when both are the same.
  if (pStream) pStream->AddRef();
  IXSequentialStream* pOld = m_pStream;
  m_pStream = pStream;
  if (pOld) pOld->Release();
  m_bSwap = bSwap;
  const uint16_t mark = bSwap ? kSwappedMark : kMark;
  const uint8_t bytes[2] = {uint8_t(mark), uint8_t(mark >> 8)};  // host (little-endian) order
  // A null stream fails here with E_FAIL. If the mark cannot be written, the stream still stays
  // attached.
  return WriteBytes(bytes, 2);
}

HRESULT StreamWriter::Open(const char* pszName, bool bSwap) {
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pRoot) return E_FAIL;
  IXStream* pStream = nullptr;
  HRESULT hr = pRoot->OpenStream(pszName, kOpen_Write, &pStream);
  if (FAILED(hr)) return hr;
  hr = Attach(pStream, bSwap);
  pStream->Release();  // the writer keeps its own reference
  return hr;
}

HRESULT StreamWriter::Detach() {
  IXSequentialStream* p = m_pStream;
  m_pStream = nullptr;
  if (p) p->Release();
  return S_OK;
}

HRESULT StreamWriter::WriteScalar(const void* pValue, uint32_t Size) {
  QEB_ASSERT((Size == 1) || (Size == 2) || (Size == 3) || (Size == 4) || (Size == 8));
  if (!((Size >= 1 && Size <= 4) || Size == 8)) return E_INVALIDARG;
  if (!pValue) return E_POINTER;
  if (!m_bSwap) return WriteBytes(pValue, Size);
  const auto* p = static_cast<const uint8_t*>(pValue);
  uint8_t reversed[8];
  // Reversal goes into a local copy, so the caller's value is not changed: 12 34 56 78 is written
  // as 78 56 34 12.
  for (uint32_t i = 0; i < Size; ++i) reversed[i] = p[Size - 1 - i];
  return WriteBytes(reversed, Size);
}

HRESULT StreamWriter::WriteBytes(const void* pBuffer, uint32_t nCount) {
  if (!m_pStream) return E_FAIL;
  uint32_t written = 0;
  HRESULT hr = m_pStream->Write(pBuffer, nCount, &written);
  if (FAILED(hr)) return hr;
  return written == nCount ? hr : E_FAIL;
}
