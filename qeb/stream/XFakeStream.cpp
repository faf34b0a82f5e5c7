/*
 * Measures output without keeping it: Write advances a position and raises the size to the
 * furthest byte reached, Seek moves the position, and Stat reports the size. Read always fails,
 * since no bytes are stored.
 */
#include "qeb/stream/XFakeStream.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XAutoInit.h"

namespace {
const QebClassInfo s_XFakeStreamInfo = {"XFakeStream", 0, sizeof(XFakeStream), &CLSID_XFakeStream, &g_XBaseUnit,
                                        0, 0, 0, nullptr, nullptr};
}  // namespace

QebClass XFakeStream::c_class(&s_XFakeStreamInfo, &XFakeStream::c_class, &QebCreateTracked<XFakeStream>,
                              kCategoryObject, nullptr);

XFakeStream* XFakeStream::Create() { return static_cast<XFakeStream*>(static_cast<IXStream*>(c_class.CreateInstance())); }

HRESULT XFakeStream::Read(void*, uint32_t, uint32_t* pnRead) {
  if (pnRead) *pnRead = 0;
  return E_NOTIMPL;
}

HRESULT XFakeStream::Write(const void*, uint32_t nByteCount, uint32_t* pnWritten) {
  m_nPosition += nByteCount;
  // Overwriting does not count twice: after 10 bytes, a seek to 4 and 3 more bytes, the position
  // is 7 and the size stays 10.
  if (m_nPosition > m_nSize) m_nSize = m_nPosition;
  if (pnWritten) *pnWritten = nByteCount;
  return S_OK;
}

HRESULT XFakeStream::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nPosition;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      m_nPosition = uint32_t(nOffset);
      return S_OK;
    case XSTREAM_SEEK_CUR:
      m_nPosition += uint32_t(nOffset);
      return S_OK;
    case XSTREAM_SEEK_END:
      // Seeking past the end leaves the size alone; only a later Write raises it.
      m_nPosition = m_nSize + uint32_t(nOffset);
      return S_OK;
    default:
      return XSTREAM_E_BADORIGIN;
  }
}

HRESULT XFakeStream::SetSize(uint32_t nSize) {
  // The position stays where it is, even beyond the new size.
  m_nSize = nSize;
  return S_OK;
}

HRESULT XFakeStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  pStats->uSize = m_nSize;
  pStats->pszName = "fake";
  pStats->uKind = 2;
  return S_OK;
}
