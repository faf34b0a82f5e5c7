#include "qeb/stream/XMemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

// The next multiple of the growth step strictly above n, within 32 bits.
uint32_t GrownCapacity(uint32_t n) {
  uint64_t cap = (uint64_t(n) + 16384u) & ~uint64_t(16383u);
  return cap > 0xFFFFFFFFull ? n : uint32_t(cap);
}

// Target of a seek in 32-bit arithmetic; false for an unknown origin.
bool SeekTarget(uint32_t uOrigin, int32_t nOffset, uint32_t uPosition, uint32_t uEnd, uint32_t& uTarget) {
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      uTarget = uint32_t(nOffset);
      return true;
    case XSTREAM_SEEK_CUR:
      uTarget = uPosition + uint32_t(nOffset);
      return true;
    case XSTREAM_SEEK_END:
      uTarget = uEnd + uint32_t(nOffset);
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// XMemoryStreamT
// ---------------------------------------------------------------------------

template <class Policy>
XMemoryStreamT<Policy>::XMemoryStreamT(bool bSingleAllocation) : m_bSingleAllocation(bSingleAllocation) {}

template <class Policy>
XMemoryStreamT<Policy>::~XMemoryStreamT() {
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::SetSize(uint32_t nSize) {
  if (nSize > m_nCapacity) {
    const uint32_t newCap = GrownCapacity(nSize);
    if (m_bSingleAllocation) {
      // Meant to be allocated once; a second growth is reported and still
      // keeps the data (a plain allocation here would lose it).
      QEB_ASSERT(m_pBuffer == 0);
    }
    // The capacity grows by steps; the block beneath it is reserved ahead,
    // half again what it held, so that a stream written a few bytes at a
    // time is reallocated a few dozen times, not once a step. An allocator
    // that grows a large block in place (remapping it) copied nothing
    // either way, but one that moves every reallocated block (the address
    // sanitizer's) copied the whole stream and touched fresh pages at each
    // step, which made writing quadratic.
    if (newCap > m_nReserved) {
      const uint64_t uAhead = uint64_t(m_nReserved) + m_nReserved / 2u;
      const uint32_t uReserve = uAhead > newCap ? uint32_t(std::min<uint64_t>(uAhead, 0xFFFFFFFFull)) : newCap;
      uint8_t* p = static_cast<uint8_t*>(std::realloc(m_pBuffer, uReserve));
      if (!p) return E_OUTOFMEMORY;
      m_pBuffer = p;
      m_nReserved = uReserve;
    }
    std::memset(m_pBuffer + m_nCapacity, 0, newCap - m_nCapacity);
    m_nCapacity = newCap;
  } else if (nSize < m_nDataSize) {
    // Bytes beyond the data size read as zero if the stream grows again.
    std::memset(m_pBuffer + nSize, 0, m_nDataSize - nSize);
  }
  m_nDataSize = nSize;
  return S_OK;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::Read(void* pBuffer, uint32_t nByteCountAsked, uint32_t* pnRead) {
  uint32_t nByteCount = 0;
  if (m_nPosition < m_nDataSize) {
    nByteCount = m_nDataSize - m_nPosition;
    if (nByteCountAsked < nByteCount) nByteCount = nByteCountAsked;
  }
  if (nByteCount && !pBuffer) {
    if (pnRead) *pnRead = 0;
    return E_POINTER;
  }
  if (nByteCount) {
    QEB_ASSERT(m_pBuffer + m_nPosition + nByteCount <= m_pBuffer + m_nDataSize);
    std::memcpy(pBuffer, m_pBuffer + m_nPosition, nByteCount);
    m_nPosition += nByteCount;
  }
  if (pnRead) *pnRead = nByteCount;
  return S_OK;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  if (pnWritten) *pnWritten = 0;
  if (nByteCount == 0) return S_OK;
  if (!pData) return E_POINTER;
  const uint64_t end = uint64_t(m_nPosition) + nByteCount;
  if (end > 0xFFFFFFFFull) return E_FAIL;
  if (end > m_nDataSize) {
    // Through the interface, so that a derived stream's SetSize applies.
    HRESULT hr = static_cast<IXStream*>(this)->SetSize(uint32_t(end));
    if (FAILED(hr)) return hr;
  }
  QEB_ASSERT(m_pBuffer);
  if (!m_pBuffer || end > m_nCapacity) return E_FAIL;
  std::memcpy(m_pBuffer + m_nPosition, pData, nByteCount);
  m_nPosition += nByteCount;
  if (pnWritten) *pnWritten = nByteCount;
  return S_OK;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nPosition;
  uint32_t target = 0;
  if (!SeekTarget(uOrigin, nOffset, m_nPosition, m_nDataSize, target)) return XSTREAM_E_BADORIGIN;
  if (target > m_nDataSize) return XSTREAM_E_SEEKFAILED;
  m_nPosition = target;
  return S_OK;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  pStats->uSize = m_nDataSize;
  pStats->pszName = nullptr;
  pStats->uKind = 2;
  return S_OK;
}

template <class Policy>
HRESULT XMemoryStreamT<Policy>::GetBuffer(XStreamBuffer* pBuffer) {
  if (!pBuffer) return E_POINTER;
  pBuffer->pData = m_pBuffer;
  pBuffer->uCapacity = m_nCapacity;
  return S_OK;
}

template class XMemoryStreamT<QEB::OnHeap>;
template class XMemoryStreamT<QEB::OnStack>;

IXMemoryMappedStream* QebCreateMemoryStream(const void* pBytes, uint32_t nCount) {
  XMemoryStream* p = new (std::nothrow) XMemoryStream(false);
  if (!p) return nullptr;
  p->AddRef();
  if (pBytes && nCount) {
    uint32_t written = 0;
    if (FAILED(p->Write(pBytes, nCount, &written)) || written != nCount) {
      p->Release();
      return nullptr;
    }
    p->Seek(0, XSTREAM_SEEK_SET, nullptr);
  }
  return p;
}

IXMemoryMappedStream* QebCreateMemoryStream(bool bSingleAllocation) {
  XMemoryStream* p = new (std::nothrow) XMemoryStream(bSingleAllocation);
  if (!p) return nullptr;
  p->AddRef();
  return p;
}

// ---------------------------------------------------------------------------
// XStaticStream
// ---------------------------------------------------------------------------

XStaticStream::XStaticStream(void* pBuffer, uint32_t nSize)
    : m_pBuffer(static_cast<uint8_t*>(pBuffer)), m_nSize(pBuffer ? nSize : 0), m_nDataSize(pBuffer ? nSize : 0) {}

HRESULT XStaticStream::SetSize(uint32_t /*nSize*/) {
  QEB_ASSERT(false && "Cannot resize static streams");
  return S_OK;
}

HRESULT XStaticStream::Read(void* pBuffer, uint32_t nByteCountAsked, uint32_t* pnRead) {
  uint32_t nByteCount = 0;
  if (m_nPosition < m_nDataSize) {
    nByteCount = m_nDataSize - m_nPosition;
    if (nByteCountAsked < nByteCount) nByteCount = nByteCountAsked;
  }
  if (nByteCount) {
    QEB_ASSERT(m_pBuffer);
    if (!pBuffer || !m_pBuffer) {
      if (pnRead) *pnRead = 0;
      return E_POINTER;
    }
    std::memmove(pBuffer, m_pBuffer + m_nPosition, nByteCount);
    m_nPosition += nByteCount;
  }
  if (pnRead) *pnRead = nByteCount;
  return S_OK;
}

HRESULT XStaticStream::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  if (pnWritten) *pnWritten = 0;
  if (nByteCount == 0) return S_OK;
  if (!pData) return E_POINTER;
  uint32_t fit = nByteCount;
  if (uint64_t(m_nPosition) + nByteCount > m_nDataSize) {
    SetSize(m_nPosition + nByteCount);  // reports that a static stream cannot grow
    fit = m_nPosition < m_nSize ? m_nSize - m_nPosition : 0;
  }
  if (fit) {
    QEB_ASSERT(m_pBuffer);
    std::memmove(m_pBuffer + m_nPosition, pData, fit);
    m_nPosition += fit;
  }
  if (pnWritten) *pnWritten = fit;
  // Only what fits is written; the rest is refused, never reported as done.
  return fit == nByteCount ? S_OK : E_FAIL;
}

HRESULT XStaticStream::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nPosition;
  uint32_t target = 0;
  if (uOrigin == XSTREAM_SEEK_END) {
    target = m_nDataSize - uint32_t(nOffset);
  } else if (!SeekTarget(uOrigin, nOffset, m_nPosition, m_nDataSize, target)) {
    return XSTREAM_E_BADORIGIN;
  }
  if (target > m_nDataSize) return XSTREAM_E_SEEKFAILED;
  m_nPosition = target;
  return S_OK;
}

HRESULT XStaticStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  pStats->uSize = m_nDataSize;
  pStats->pszName = nullptr;
  pStats->uKind = 2;
  return S_OK;
}

HRESULT XStaticStream::GetBuffer(XStreamBuffer* pBuffer) {
  if (!pBuffer) return E_POINTER;
  pBuffer->pData = m_pBuffer;
  pBuffer->uCapacity = m_nSize;
  return S_OK;
}

IXMemoryMappedStream* QebCreateStaticStream(void* pBuffer, uint32_t nSize) {
  XStaticStream* p = new (std::nothrow) XStaticStream(pBuffer, nSize);
  if (!p) return nullptr;
  p->AddRef();
  return p;
}

std::vector<uint8_t> QebMemoryStreamBytes(IXMemoryMappedStream* pStream) {
  if (pStream == nullptr) return {};
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  if (buffer.pData == nullptr) return {};
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}
