/*
 * Passes a caller's bytes to minizip for one entry of an XZipMaker. Bind and SetEntry must both
 * have run, since Write compares the handle and serial kept here with the maker's current ones.
 */
#include "qeb/xrm/XZipMakerStream.h"

#include <zip.h>

#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XZipMakerStreamInfo = {
    "XZipMakerStream", 0, sizeof(XZipMakerStream), &CLSID_XZipMakerStream, &g_XZipUnit, 0, 0, 0, nullptr, nullptr};
QebClass XZipMakerStream::c_class(&s_XZipMakerStreamInfo, &XZipMakerStream::c_class,
                                  &QebCreateTracked<XZipMakerStream>, kCategoryObject, nullptr);

XZipMakerStream::~XZipMakerStream() {
  if (m_pMaker) m_pMaker->Release();
}

void XZipMakerStream::Bind(XZipMaker* pMaker, void* pZip) {
  // The new reference is taken before the old one is dropped, so binding the same maker again
  // cannot destroy it in between.
  if (pMaker) pMaker->AddRef();
  if (m_pMaker) m_pMaker->Release();
  m_pMaker = pMaker;
  m_pZip = pZip;
}

HRESULT XZipMakerStream::Read(void*, uint32_t, uint32_t* puRead) {
  if (puRead) *puRead = 0;
  return E_NOTIMPL;
}

HRESULT XZipMakerStream::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  // A stream whose entry is closed, or whose archive is, writes nothing.
  if (!m_pMaker || !m_pZip || m_pMaker->GetHandle() != m_pZip || !m_pMaker->IsEntryOpen() ||
      m_pMaker->GetEntrySerial() != m_uEntry)
    return E_FAIL;
  // A write of 0 bytes succeeds without calling minizip, even with a null pointer.
  if (uSize > 0 && (!pData || zipWriteInFileInZip(static_cast<zipFile>(m_pZip), pData, uSize) != ZIP_OK))
    return E_FAIL;
  if (puWritten) *puWritten = uSize;
  return S_OK;
}
