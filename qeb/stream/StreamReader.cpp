/*
 * Reads raw bytes and scalars from a referenced stream, reversing scalars when the leading mark
 * asks for it. Attach must succeed first, because it sets the swap flag that ReadScalar relies on;
 * every read then goes through ReadBytes, which turns a short read into a failure.
 */
#include "qeb/stream/StreamReader.h"

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

StreamReader::~StreamReader() { Detach(); }

HRESULT StreamReader::Attach(IXSequentialStream* pStream) {
  // The new reference is taken before the old one is released, so attaching the same stream again
  // cannot free it.
  if (pStream) pStream->AddRef();
  IXSequentialStream* pOld = m_pStream;
  m_pStream = pStream;
  if (pOld) pOld->Release();
  m_bSwap = false;
  uint8_t mark[2] = {0, 0};
  // With a null stream this fails with E_FAIL. After a failed mark read the stream stays attached
  // until Detach or another Attach.
  HRESULT hr = ReadBytes(mark, 2);
  if (FAILED(hr)) return hr;
  m_bSwap = (uint16_t(mark[0] | (mark[1] << 8)) == 0xFF00);
  return S_OK;
}

HRESULT StreamReader::Open(const char* pszName) {
  QebPtr<XBufferedStream> pBuffered(XBufferedStream::Create());
  if (!pBuffered) return E_FAIL;
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pRoot) return E_FAIL;
  IXStream* pFile = nullptr;
  HRESULT hr = pRoot->OpenStream(pszName, kOpen_Read, &pFile);
  if (FAILED(hr)) return hr;
  pBuffered->SetStream(pFile);
  pFile->Release();  // the buffered stream keeps the file
  return Attach(pBuffered.Get());
}

HRESULT StreamReader::Detach() {
  IXSequentialStream* p = m_pStream;
  m_pStream = nullptr;
  if (p) p->Release();
  return S_OK;
}

HRESULT StreamReader::ReadScalar(void* pValue, uint32_t Size) {
  QEB_ASSERT((Size == 1) || (Size == 2) || (Size == 3) || (Size == 4) || (Size == 8));
  if (!((Size >= 1 && Size <= 4) || Size == 8)) return E_INVALIDARG;
  if (!pValue) return E_POINTER;
  if (!m_bSwap) return ReadBytes(pValue, Size);
  uint8_t bytes[8];
  // Reading into a local buffer first keeps the caller's value intact if the read fails. Bytes 12
  // 34 56 then arrive as 56 34 12.
  HRESULT hr = ReadBytes(bytes, Size);
  if (FAILED(hr)) return hr;
  auto* p = static_cast<uint8_t*>(pValue);
  for (uint32_t i = 0; i < Size; ++i) p[i] = bytes[Size - 1 - i];
  return hr;
}

HRESULT StreamReader::ReadBytes(void* pBuffer, uint32_t nCount) {
  if (!m_pStream) return E_FAIL;
  uint32_t got = 0;
  HRESULT hr = m_pStream->Read(pBuffer, nCount, &got);
  if (FAILED(hr)) return hr;
  return got < nCount ? E_FAIL : hr;
}
