/*
 * Deciphers bytes on the way in and enciphers them on the way out of a stream opened through the
 * default storage. Open has to succeed first, since it supplies both the inner stream and the key
 * that Read and Write test for; Seek, SetSize and Stat just go on to the inner stream.
 * QebReadCryptFile runs the whole sequence for one file: open, ask the size, read once, close, and
 * hand the plain bytes to a new memory stream.
 */
#include "qeb/xnet/XCryptSymKeyFile.h"

#include <cstring>
#include <memory>
#include <new>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xnet/XCryptSymKey.h"

XCryptSymKeyFile::~XCryptSymKeyFile() {
  m_Inner.Release();
  m_Key.Release();
}

HRESULT XCryptSymKeyFile::Open(const char* pszName, uint32_t uFlags, const uint8_t* pKey) {
  // The old stream goes before any check, so a failed Open leaves the object closed even if it was
  // open before.
  m_Inner.Release();
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage || !pszName || !pKey) return E_FAIL;
  IXStream* pStream = nullptr;
  const HRESULT hr = pStorage->OpenStream(pszName, uFlags, &pStream);
  if (FAILED(hr)) {
    if (pStream) pStream->Release();
    return hr;
  }
  if (!pStream) return E_FAIL;
  QebPtr<IXCryptSymKey> pNewKey;
  pNewKey.Attach(QebCreateCryptSymKey());
  if (!pNewKey) {
    // Without a key nothing could be read sensibly: stay closed.
    pStream->Release();
    return E_FAIL;
  }
  // Members are set only once both stream and key exist, so no failure above leaves a stream open
  // without its new key.
  m_Inner.Attach(pStream);
  m_Key = pNewKey;
  m_Key->SetKey(pKey);
  return 0;
}

HRESULT XCryptSymKeyFile::Close() {
  if (!m_Inner) return E_FAIL;
  m_Inner.Release();
  return 0;
}

HRESULT XCryptSymKeyFile::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (puRead) *puRead = 0;
  if (!m_Inner || !m_Key) return E_FAIL;
  if (uSize == 0) return m_Inner->Read(pBuffer, 0, puRead);
  // Zero-filled, because Decrypt runs over all uSize bytes, including those the inner stream did
  // not deliver.
  std::unique_ptr<uint8_t[]> pTemp(new (std::nothrow) uint8_t[uSize]());
  if (!pTemp) return E_OUTOFMEMORY;
  uint32_t uRead = 0;
  const HRESULT hr = m_Inner->Read(pTemp.get(), uSize, &uRead);
  // Keeps uSize - uRead below from wrapping around.
  if (uRead > uSize) uRead = uSize;
  auto* pOut = static_cast<uint8_t*>(pBuffer);
  // The offset is the size asked for, not the count delivered. Asked for 100 bytes and given 60,
  // the keystream still starts at 100 and the last 40 output bytes are then zeroed.
  m_Key->Decrypt(uSize, pTemp.get(), pOut, uSize);
  // What the inner stream did not deliver is not data: no keystream leaks
  // into the caller's buffer.
  std::memset(pOut + uRead, 0, uSize - uRead);
  if (puRead) *puRead = uRead;
  return hr;
}

HRESULT XCryptSymKeyFile::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  if (!m_Inner || !m_Key) return E_FAIL;
  if (uSize == 0) return m_Inner->Write(pData, 0, puWritten);
  std::unique_ptr<uint8_t[]> pTemp(new (std::nothrow) uint8_t[uSize]);
  if (!pTemp) return E_OUTOFMEMORY;
  m_Key->Encrypt(uSize, static_cast<const uint8_t*>(pData), pTemp.get(), uSize);
  return m_Inner->Write(pTemp.get(), uSize, puWritten);
}

HRESULT XCryptSymKeyFile::Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) {
  return m_Inner ? m_Inner->Seek(iOffset, uOrigin, puPrevious) : E_FAIL;
}

HRESULT XCryptSymKeyFile::SetSize(uint32_t uSize) { return m_Inner ? m_Inner->SetSize(uSize) : E_FAIL; }

HRESULT XCryptSymKeyFile::Stat(XStreamStats* pStats) { return m_Inner ? m_Inner->Stat(pStats) : E_FAIL; }

HRESULT XCryptSymKeyFile::Flush() {
  if (!m_Inner) return E_NOTIMPL;
  void* pOut = nullptr;
  // QueryInterface hands out a reference, which is released after the Flush.
  if (FAILED(m_Inner->QueryInterface(IID_IXExtendedStream, &pOut)) || !pOut) return E_NOTIMPL;
  auto* pExtended = static_cast<IXExtendedStream*>(pOut);
  const HRESULT hr = pExtended->Flush();
  pExtended->Release();
  return hr;
}

HRESULT QebReadCryptFile(const char* pszName, const uint8_t* pKey, IXMemoryMappedStream** ppOut) {
  if (!ppOut) return E_POINTER;
  *ppOut = nullptr;
  XCryptSymKeyFile file;
  const HRESULT hrOpen = file.Open(pszName, kOpen_Read, pKey);
  if (FAILED(hrOpen)) return hrOpen;
  XStreamStats stats;
  if (FAILED(file.Stat(&stats)) || stats.uSize > kQebCryptFileMaxBytes) {
    file.Close();
    return E_FAIL;
  }
  // An empty file still gets one byte, so the buffer pointer is valid.
  std::unique_ptr<uint8_t[]> pBytes(new (std::nothrow) uint8_t[stats.uSize ? stats.uSize : 1]);
  if (!pBytes) {
    file.Close();
    return E_OUTOFMEMORY;
  }
  uint32_t uRead = 0;
  const HRESULT hrRead = file.Read(pBytes.get(), stats.uSize, &uRead);
  file.Close();
  if (FAILED(hrRead)) return hrRead;
  *ppOut = QebCreateMemoryStream(pBytes.get(), uRead);
  return *ppOut ? 0 : E_OUTOFMEMORY;
}
