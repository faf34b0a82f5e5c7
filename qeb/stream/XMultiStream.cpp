/*
 * Passes each write on to a growable array of target streams. AddStream and RemoveStream keep one
 * reference per entry, so a stream added twice is written twice and has to be removed twice. The
 * destructor releases the remaining targets before it frees the array.
 */
#include "qeb/stream/XMultiStream.h"

#include <cstdlib>
#include <cstring>

#include "qeb/xbase/XAutoInit.h"

namespace {
const QebClassInfo s_XMultiStreamInfo = {"XMultiStream", 0, sizeof(XMultiStream), &CLSID_XMultiStream, &g_XBaseUnit,
                                         0, 0, 0, nullptr, nullptr};
}  // namespace

QebClass XMultiStream::c_class(&s_XMultiStreamInfo, &XMultiStream::c_class, &QebCreateTracked<XMultiStream>,
                               kCategoryObject, nullptr);

XMultiStream* XMultiStream::Create() {
  return static_cast<XMultiStream*>(static_cast<IXStream*>(c_class.CreateInstance()));
}

XMultiStream::~XMultiStream() {
  RemoveAllStreams();
  std::free(m_ppStreams);
  m_ppStreams = nullptr;
}

HRESULT XMultiStream::AddStream(IXStream* pStream) {
  if (!pStream || pStream == static_cast<IXStream*>(this)) return E_FAIL;
  if (m_nCount == m_nCapacity) {
    // Grows by half its capacity, at least by one slot.
    uint32_t grow = m_nCapacity / 2;
    // From empty, the capacity runs 0, 1, 2, 3, 4, 6, 9.
    if (grow == 0) grow = 1;
    const uint32_t newCap = m_nCapacity + grow;
    auto** p = static_cast<IXStream**>(std::malloc(sizeof(IXStream*) * newCap));
    // The old array is still in place here, so a failed allocation leaves the list unchanged and
    // takes no reference.
    if (!p) return E_OUTOFMEMORY;
    if (m_nCount) std::memcpy(p, m_ppStreams, sizeof(IXStream*) * m_nCount);
    std::free(m_ppStreams);
    m_ppStreams = p;
    m_nCapacity = newCap;
  }
  pStream->AddRef();
  m_ppStreams[m_nCount++] = pStream;
  return S_OK;
}

HRESULT XMultiStream::RemoveStream(IXStream* pStream) {
  if (!pStream || pStream == static_cast<IXStream*>(this)) return E_FAIL;
  for (uint32_t i = 0; i < m_nCount; ++i) {
    if (m_ppStreams[i] == pStream) {
      std::memmove(m_ppStreams + i, m_ppStreams + i + 1, sizeof(IXStream*) * (m_nCount - i - 1));
      --m_nCount;
      // Released last, when the list is already closed up and no longer holds this entry.
      pStream->Release();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT XMultiStream::RemoveAllStreams() {
  // Emptied before the releases, so a target that writes back to this
  // stream while it goes finds no dangling entry.
  while (m_nCount) {
    IXStream* p = m_ppStreams[--m_nCount];
    p->Release();
  }
  return S_OK;
}

HRESULT XMultiStream::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  for (uint32_t i = 0; i < m_nCount; ++i) {
    // Each target gets the same pnWritten, so a later target can overwrite an earlier one's count,
    // and a short count does not stop the loop. After a failure, the earlier targets have already
    // been given the data. With no targets the write succeeds and pnWritten stays untouched.
    HRESULT hr = m_ppStreams[i]->Write(pData, nByteCount, pnWritten);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT XMultiStream::Read(void*, uint32_t, uint32_t*) { return E_NOTIMPL; }
HRESULT XMultiStream::Seek(int32_t, uint32_t, uint32_t*) { return E_NOTIMPL; }
HRESULT XMultiStream::SetSize(uint32_t) { return E_NOTIMPL; }
HRESULT XMultiStream::Stat(XStreamStats*) { return E_NOTIMPL; }
