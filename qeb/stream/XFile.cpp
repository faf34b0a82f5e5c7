/*
 * Holds at most one stream obtained from the root storage and passes the stream calls on to it.
 * Open or GetFileInfo supplies the stream together with its reference, which Close or the
 * destructor gives back.
 */
#include "qeb/stream/XFile.h"

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

XFile::~XFile() { Close(); }

HRESULT XFile::Open(const char* pszName, uint32_t uFlags) {
  // The previous stream is dropped first, so a failed Open leaves nothing open.
  Close();
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pRoot) return E_FAIL;
  IXStream* pStream = nullptr;
  HRESULT hr = pRoot->OpenStream(pszName, uFlags, &pStream);
  if (FAILED(hr)) {
    if (pStream) pStream->Release();
    return hr;
  }
  m_pStream = pStream;
  // A storage that reports success without a stream still counts as a failure.
  return m_pStream ? S_OK : E_FAIL;
}

HRESULT XFile::Close() {
  if (!m_pStream) return E_FAIL;
  IXStream* p = m_pStream;
  // The member is cleared before Release, so code run by the release already sees the file as
  // closed.
  m_pStream = nullptr;
  p->Release();
  return S_OK;
}

HRESULT XFile::Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) {
  if (!m_pStream) {
    if (pnRead) *pnRead = 0;
    return E_FAIL;
  }
  return m_pStream->Read(pBuffer, nByteCount, pnRead);
}

HRESULT XFile::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  if (!m_pStream) {
    if (pnWritten) *pnWritten = 0;
    return E_FAIL;
  }
  return m_pStream->Write(pData, nByteCount, pnWritten);
}

HRESULT XFile::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (!m_pStream) return E_FAIL;
  return m_pStream->Seek(nOffset, uOrigin, pnPrevious);
}

HRESULT XFile::SetSize(uint32_t nSize) {
  if (!m_pStream) return E_FAIL;
  return m_pStream->SetSize(nSize);
}

HRESULT XFile::Stat(XStreamStats* pStats) {
  if (!m_pStream) return E_FAIL;
  return m_pStream->Stat(pStats);
}

bool XFile::QueryFlag() { return m_pStream ? m_pStream->QueryFlag() : false; }

HRESULT XFile::Flush() {
  if (!m_pStream) return E_NOTIMPL;
  QebPtr<IXExtendedStream> pExtended;
  // The extended interface is optional; the smart pointer drops the queried reference after the
  // inner Flush.
  if (FAILED(m_pStream->QueryInterface(IID_IXExtendedStream, pExtended.GetVoidAddressOf())) || !pExtended)
    return E_NOTIMPL;
  return pExtended->Flush();
}

HRESULT XFile::GetFileInfo(const char* pszName, XFileInfo* pInfo) {
  IXStorage* pRoot = QebGetDefaultFileSystem();
  if (!pRoot) return E_FAIL;
  IXStream* pAnswer = nullptr;
  HRESULT hr = pRoot->GetFileInfo(pszName, pInfo, &pAnswer);
  if (pAnswer) {
    // The answering stream's reference is either taken over here or released, so it never leaks.
    if (!m_pStream)
      m_pStream = pAnswer;
    else
      pAnswer->Release();  // the open stream stays the file's stream
  }
  return hr;
}
