/*
 * Serves reads from one cached, aligned block of an inner stream. Read splits a request at block
 * borders and asks Fill for each block; Seek only changes this stream's own position, and Fill
 * moves the inner stream when a block must be loaded. A valid count of zero marks the cache as
 * empty, which is how SetStream, Write and SetSize discard it.
 */
#include "qeb/stream/XBufferedStream.h"

#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"

namespace {
const QebClassInfo s_XBufferedStreamInfo = {
    "XBufferedStream", 0, sizeof(XBufferedStream), &CLSID_XBufferedStream, &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};
}  // namespace

QebClass XBufferedStream::c_class(&s_XBufferedStreamInfo, &XBufferedStream::c_class,
                                  &QebCreateTracked<XBufferedStream>, kCategoryObject, nullptr);

XBufferedStream* XBufferedStream::Create() {
  return static_cast<XBufferedStream*>(static_cast<IXStream*>(c_class.CreateInstance()));
}

XBufferedStream::~XBufferedStream() {
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
  if (m_pOutput) {
    IXStream* p = m_pOutput;
    m_pOutput = nullptr;
    p->Release();
  }
}

void XBufferedStream::SetStream(IXStream* pStream) {
  QEB_ASSERT(m_pOutput == 0);
  // The new stream is referenced before the old one is released, so passing the current stream
  // again cannot destroy it.
  if (pStream) pStream->AddRef();
  IXStream* pOld = m_pOutput;
  m_pOutput = pStream;
  m_nValid = 0;  // a new inner stream: nothing buffered belongs to it
  if (pOld) pOld->Release();
}

void XBufferedStream::SetBlockSize(uint32_t nBlockSize) {
  QEB_ASSERT(m_pBuffer == 0);
  if (m_pBuffer) return;
  // Read finds a block by masking off the position's low bits, which works only for powers of two:
  // with 65536, position 70000 lies in block 65536.
  if (nBlockSize == 0 || (nBlockSize & (nBlockSize - 1)) != 0) return;  // not a power of two
  m_nBlockSize = nBlockSize;
}

HRESULT XBufferedStream::Fill(uint32_t nBlockStart) {
  if (!m_pBuffer) {
    m_pBuffer = static_cast<uint8_t*>(std::malloc(m_nBlockSize));
    if (!m_pBuffer) return E_OUTOFMEMORY;
    m_nValid = 0;
  }
  // An empty block does not count as cached, so a read at the end asks the inner stream again.
  if (nBlockStart == m_nBlockStart && m_nValid != 0) return S_OK;
  uint32_t current = 0;
  HRESULT hr = m_pOutput->Seek(0, XSTREAM_SEEK_CUR, &current);
  if (FAILED(hr)) return hr;
  if (current != nBlockStart) {
    hr = m_pOutput->Seek(int32_t(nBlockStart), XSTREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
  }
  uint32_t got = 0;
  hr = m_pOutput->Read(m_pBuffer, m_nBlockSize, &got);
  // Clamped so that Read never copies from beyond the buffer.
  m_nValid = got > m_nBlockSize ? m_nBlockSize : got;
  m_nBlockStart = nBlockStart;
  return hr;
}

HRESULT XBufferedStream::Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) {
  if (pnRead) *pnRead = 0;
  if (nByteCount == 0) return S_OK;
  if (!m_pOutput) return E_FAIL;
  if (!pBuffer) return E_POINTER;
  auto* dst = static_cast<uint8_t*>(pBuffer);
  uint32_t left = nByteCount;
  for (;;) {
    const uint32_t blockStart = m_nPosition & ~(m_nBlockSize - 1);
    HRESULT hr = Fill(blockStart);
    // A failed read is let through so that bytes which arrived before the failure still reach the
    // caller.
    if (FAILED(hr) && hr != XSTREAM_E_READFAILED) return hr;
    const uint64_t blockEnd = uint64_t(m_nBlockStart) + m_nValid;
    uint32_t count = 0;
    if (m_nBlockStart == blockStart && uint64_t(m_nPosition) < blockEnd) {
      count = uint32_t(blockEnd - m_nPosition);
      if (left < count) count = left;
      std::memcpy(dst, m_pBuffer + (m_nPosition - m_nBlockStart), count);
      m_nPosition += count;
      dst += count;
      left -= count;
      if (pnRead) *pnRead += count;
    }
    // A short block ends the loop on the next pass: in a stream of 70000 bytes, 10000 asked at
    // 65000 yield 536, then 4464, then nothing, so 5000 are reported.
    if (count == 0 || left == 0) return S_OK;
  }
}

HRESULT XBufferedStream::Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) {
  m_nValid = 0;
  if (!m_pOutput) {
    if (pnWritten) *pnWritten = 0;
    return E_FAIL;
  }
  return m_pOutput->Write(pData, nByteCount, pnWritten);
}

HRESULT XBufferedStream::Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) {
  if (pnPrevious) *pnPrevious = m_nPosition;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      m_nPosition = uint32_t(nOffset);
      return S_OK;
    case XSTREAM_SEEK_CUR:
      m_nPosition += uint32_t(nOffset);
      return S_OK;
    case XSTREAM_SEEK_END: {
      if (!m_pOutput) return E_FAIL;
      XStreamStats stats;
      HRESULT hr = m_pOutput->Stat(&stats);
      if (FAILED(hr)) return hr;
      // Unsigned wraparound makes negative offsets work: size 100 and offset -4 give 96.
      m_nPosition = stats.uSize + uint32_t(nOffset);
      return S_OK;
    }
    default:
      QEB_ASSERT(false && "Internal error");
      return E_INVALIDARG;
  }
}

HRESULT XBufferedStream::SetSize(uint32_t nSize) {
  if (!m_pOutput) return E_FAIL;
  m_nValid = 0;
  return m_pOutput->SetSize(nSize);
}

HRESULT XBufferedStream::Stat(XStreamStats* pStats) {
  if (!m_pOutput) return E_FAIL;
  return m_pOutput->Stat(pStats);
}
