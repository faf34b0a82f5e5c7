/*
 * Presents a recording one entry at a time, each looking like a stream of its own. NextEntry reads
 * an entry's header and sets the absolute offsets that bound its data; Read then advances m_nCurr
 * from m_nTail up to m_nHead. The offsets start at 0, so Read yields nothing until NextEntry has
 * succeeded.
 */
#include "qeb/stream/XLafStream.h"

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysByteOrder.h"

#define XSUCCEEDED(hr) SUCCEEDED(hr)

namespace {
constexpr uint32_t kSeekSet = XSTREAM_SEEK_SET;
constexpr uint32_t kSeekCurrent = XSTREAM_SEEK_CUR;
constexpr uint32_t kSeekEnd = XSTREAM_SEEK_END;
}  // namespace

XLafStream::XLafStream(IXStream* pInner) : m_pInner(pInner) {
  if (m_pInner) m_pInner->AddRef();
}

XLafStream::~XLafStream() {
  if (m_pInner) {
    IXStream* p = m_pInner;
    m_pInner = nullptr;
    p->Release();
  }
}

HRESULT XLafStream::NextEntry() {
  if (!m_pInner) return E_FAIL;
  QEB_ASSERT(m_nCurr == m_nHead);
  if (m_nCurr != m_nHead) {
    // The previous entry was not read to its end: skip the rest of it.
    HRESULT hr = m_pInner->Seek(int32_t(m_nHead), XSTREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    m_nCurr = m_nHead;
  }
  XStreamStats stats;
  HRESULT hResult = m_pInner->Stat(&stats);
  if (FAILED(hResult)) return hResult;
  // Summed in 64 bits, so an end offset near 4 GiB cannot wrap past the size check.
  const uint64_t tail = uint64_t(m_nHead) + 4;
  if (tail > stats.uSize) {
    m_nTail = m_nCurr = m_nHead;
    return E_FAIL;  // the end of the recording
  }
  uint8_t bytes[4] = {0, 0, 0, 0};
  uint32_t got = 0;
  hResult = m_pInner->Read(bytes, 4, &got);
  QEB_ASSERT(XSUCCEEDED(hResult));
  if (FAILED(hResult) || got != 4) {
    m_nTail = m_nCurr = m_nHead;
    return FAILED(hResult) ? hResult : E_FAIL;
  }
  const uint32_t head = sys::LoadLE32(bytes);
  m_nTail = m_nCurr = uint32_t(tail);
  // In a first entry whose header says 14, the data is bytes 4 to 13 and the next header is at 14.
  // An end equal to m_nTail is a valid empty entry.
  if (head < m_nTail || head > stats.uSize) {
    // An entry that ends before its own start or past the recording.
    m_nHead = m_nTail;
    return E_FAIL;
  }
  m_nHead = head;
  return S_OK;
}

HRESULT XLafStream::Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) {
  if (pnRead) *pnRead = 0;
  if (!m_pInner) return E_FAIL;
  const uint32_t left = m_nCurr < m_nHead ? m_nHead - m_nCurr : 0;
  if (nByteCount > left) nByteCount = left;
  if (nByteCount == 0) return S_OK;
  uint32_t got = 0;
  HRESULT hr = m_pInner->Read(pBuffer, nByteCount, &got);
  // Keeps m_nCurr from passing m_nHead whatever count the inner stream reports.
  if (got > nByteCount) got = nByteCount;
  m_nCurr += got;
  if (pnRead) *pnRead = got;
  return hr;
}

HRESULT XLafStream::Write(const void*, uint32_t, uint32_t* pnWritten) {
  if (pnWritten) *pnWritten = 0;
  QEB_ASSERT(false);
  return E_NOTIMPL;
}

HRESULT XLafStream::Seek(int32_t nOffset, uint32_t nMode, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nCurr;
  const uint32_t nPosition = uint32_t(nOffset);
  // Offsets are relative to the entry: with data from 4 to 14 and m_nCurr at 10, the matching
  // requests are 6 from the start, 0 from here, or 4 back from the end.
  QEB_ASSERT((nMode != kSeekSet) || (m_nCurr == m_nTail + nPosition));
  QEB_ASSERT((nMode != kSeekCurrent) || (nPosition == 0));
  QEB_ASSERT((nMode != kSeekEnd) || (m_nCurr == m_nHead - nPosition));
  return S_OK;
}

HRESULT XLafStream::SetSize(uint32_t) {
  QEB_ASSERT(false);
  return E_NOTIMPL;
}

HRESULT XLafStream::Stat(XStreamStats* pStats) {
  if (!pStats) return E_POINTER;
  pStats->uSize = m_nHead - m_nTail;
  pStats->pszName = nullptr;
  pStats->uKind = 2;
  return S_OK;
}
