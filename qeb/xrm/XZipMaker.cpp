/*
 * Drives one minizip handle through creating the archive, opening an entry, closing it and closing
 * the archive. Create sets the handle the entry calls depend on, so an entry opened before it
 * fails. OpenStream pairs a new XZipMakerStream with the entry that OpenEntry starts, and the
 * entry's serial lets that stream tell whether its own entry is still the open one.
 */
#include "qeb/xrm/XZipMaker.h"

#include <zip.h>

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XZipMakerStream.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XZipMakerInfo = {
    "XZipMaker", 0, sizeof(XZipMaker), &CLSID_XZipMaker, &g_XZipUnit, 0, 0, 0, nullptr, nullptr};
QebClass XZipMaker::c_class(&s_XZipMakerInfo, &XZipMaker::c_class, &QebCreateTracked<XZipMaker>, kCategoryObject,
                            nullptr);

XZipMaker::~XZipMaker() {
  CloseEntry();
  Close();
}

bool XZipMaker::IsSafeEntryName(const char* pszName) {
  if (!pszName || !*pszName || pszName[0] == '/' || pszName[0] == '\\') return false;
  // No ".." part between separators of either kind.
  const char* pPart = pszName;
  // A part is tested when its separator or the final NUL is reached, so "a/.." is caught at the
  // end of the string. Only a part of exactly two dots matches: "a..b" and "..." pass.
  for (const char* p = pszName;; ++p) {
    if (*p == '/' || *p == '\\' || *p == '\0') {
      if (p - pPart == 2 && pPart[0] == '.' && pPart[1] == '.') return false;
      if (*p == '\0') return true;
      pPart = p + 1;
    }
  }
}

HRESULT XZipMaker::OpenStreamDirect(const char*, uint32_t, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipMaker::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  // The previous entry ends here even when the flags, the out pointer or the name then make this
  // call fail.
  if (m_bEntryOpen) CloseEntry();
  // Only writes; the search path's own bits are not the caller's mode.
  if ((uFlags & ~(kOpen_NoFileEvent | kOpen_AliasFlag | kOpen_PassThrough)) != kOpen_Write) return E_NOTIMPL;
  if (!ppStream) return E_POINTER;
  IXUnknown* pObject = XZipMakerStream::c_class.CreateInstance();
  if (!pObject) return E_OUTOFMEMORY;
  auto* pStream = static_cast<XZipMakerStream*>(static_cast<IXStream*>(pObject));
  pStream->AddRef();
  pStream->Bind(this, m_pZip);
  const HRESULT hr = OpenEntry(pszName);
  if (SUCCEEDED(hr)) {
    pStream->SetEntry(m_uEntrySerial);
    pStream->AddRef();
    *ppStream = pStream;
  }
  // Drops the local reference: after success the caller's remains, after failure the stream goes
  // and lets go of the maker.
  pStream->Release();
  return hr;
}

HRESULT XZipMaker::Reserved6(const char*, uint32_t, void*, IXUnknown** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipMaker::OpenStorage(const char*, uint32_t, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipMaker::EnumElements(IXStorageEnum** ppEnum) {
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipMaker::Reserved9(void*) { return E_NOTIMPL; }

HRESULT XZipMaker::GetFileInfo(const char*, XFileInfo* pInfo, IXStream** ppStream) {
  if (pInfo) *pInfo = XFileInfo();
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XZipMaker::Create(const char* pszPath) {
  if (m_pZip || !pszPath || !*pszPath) return E_FAIL;
  m_pZip = zipOpen(pszPath, APPEND_STATUS_CREATE);
  return m_pZip ? S_OK : E_FAIL;
}

HRESULT XZipMaker::Close() {
  if (!m_pZip) return S_OK;
  if (m_bEntryOpen) CloseEntry();
  const int iResult = zipClose(static_cast<zipFile>(m_pZip), nullptr);
  // zipClose frees the handle even when it reports an error, so it is forgotten either way. A
  // second Close then answers S_OK, and Create may start another archive.
  m_pZip = nullptr;
  return iResult == ZIP_OK ? S_OK : E_FAIL;
}

HRESULT XZipMaker::OpenEntry(const char* pszName) {
  if (m_bEntryOpen) CloseEntry();
  if (!m_pZip || !IsSafeEntryName(pszName)) return E_FAIL;
  const int iResult = zipOpenNewFileInZip(static_cast<zipFile>(m_pZip), pszName, nullptr, nullptr, 0, nullptr, 0,
                                          nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  m_bEntryOpen = iResult == ZIP_OK;
  // The first entry gets 1, the next 2. Close does not reset the count, so a stream left from an
  // earlier archive cannot match a new entry even if the new handle has the same address.
  if (m_bEntryOpen) ++m_uEntrySerial;
  return m_bEntryOpen ? S_OK : E_FAIL;
}

HRESULT XZipMaker::CloseEntry() {
  if (!m_bEntryOpen || !m_pZip) return E_FAIL;
  m_bEntryOpen = false;
  return zipCloseFileInZip(static_cast<zipFile>(m_pZip)) == ZIP_OK ? S_OK : E_FAIL;
}
