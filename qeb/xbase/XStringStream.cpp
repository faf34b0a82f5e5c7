/*
 * Presents a string as a byte stream with a single position shared by reading, writing and
 * seeking. The stream works directly on the target string and fetches its length anew in each
 * operation, because the string can also change outside the stream.
 */
#include "qeb/xbase/XStringStream.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"

XStringStream::XStringStream() : m_pTargetString(nullptr), m_uPosition(0) {}

XStringStream::XStringStream(XString* pTargetString) : m_pTargetString(pTargetString), m_uPosition(0) {}

XStringStream::~XStringStream() = default;

// The new stream is returned with a reference already taken on behalf of the caller.
XStringStream* XStringStream::Create(XString* pTargetString) {
  XStringStream* pStream = new XStringStream(pTargetString);
  pStream->AddRef();
  return pStream;
}

bool XStringStream::CheckTarget() const {
  QEB_ASSERT(((m_pTargetString) != 0) && QebIsValidAddress((m_pTargetString), sizeof(XString), false));
  return m_pTargetString != nullptr;
}

// Writing cuts the string at the position and then appends: at position 2 of "abcdef", writing
// "XY" leaves "abXY" and position 4. A write of zero bytes still makes the cut.
HRESULT XStringStream::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  if (!CheckTarget()) return E_POINTER;
  if (uSize && !pData) return E_POINTER;
  // The text after the position is replaced.
  const uint32_t uLength = m_pTargetString->GetLength();
  if (m_uPosition > uLength) m_uPosition = uLength;  // the string was cut behind our back
  if (m_uPosition < uLength) m_pTargetString->Truncate(m_uPosition);
  if (uSize) m_pTargetString->Append(static_cast<const char*>(pData), uSize);
  m_uPosition += uSize;
  if (puWritten) *puWritten = uSize;
  return S_OK;
}

// A short read succeeds, and at the end the result is S_OK with a count of 0, so callers must look
// at the count. A null buffer is refused only when there are bytes to copy.
HRESULT XStringStream::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (puRead) *puRead = 0;
  if (!CheckTarget()) return E_POINTER;
  const uint32_t uLength = m_pTargetString->GetLength();
  const uint32_t uAvailable = m_uPosition < uLength ? uLength - m_uPosition : 0;
  const uint32_t n = uSize < uAvailable ? uSize : uAvailable;
  if (n) {
    if (!pBuffer) return E_POINTER;
    std::memcpy(pBuffer, m_pTargetString->c_str() + m_uPosition, n);
  }
  m_uPosition += n;
  if (puRead) *puRead = n;
  return S_OK;
}

// The previous position is reported even when the seek then fails.
HRESULT XStringStream::Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) {
  if (puPrevious) *puPrevious = m_uPosition;
  if (!CheckTarget()) return E_POINTER;
  const int64_t iLength = m_pTargetString->GetLength();
  int64_t iBase;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET: iBase = 0; break;
    case XSTREAM_SEEK_CUR: iBase = m_uPosition; break;
    case XSTREAM_SEEK_END: iBase = iLength; break;
    default:
      QEB_ASSERT(false && "Internal error");
      return XSTREAM_E_BADORIGIN;
  }
  // The sum is signed 64-bit, so a negative offset cannot wrap around.
  const int64_t iTarget = iBase + iOffset;
  // The end itself is a valid position: with length 6, an offset of -2 from the end gives 4, while
  // +1 fails and leaves the position unchanged.
  if (iTarget < 0 || iTarget > iLength) return XSTREAM_E_SEEKFAILED;
  m_uPosition = static_cast<uint32_t>(iTarget);
  return S_OK;
}

HRESULT XStringStream::SetSize(uint32_t uSize) {
  if (!CheckTarget()) return E_POINTER;
  const uint32_t uLength = m_pTargetString->GetLength();
  if (uSize == uLength) return S_OK;
  if (uSize > uLength) return E_NOTIMPL;
  m_pTargetString->Truncate(uSize);
  // Keeps the position within the shortened text.
  if (m_uPosition > uSize) m_uPosition = uSize;
  return S_OK;
}

HRESULT XStringStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  if (!CheckTarget()) return E_POINTER;
  pStats->uSize = m_pTargetString->GetLength();
  pStats->pszName = "XStringStream";
  pStats->uKind = 2;
  return S_OK;
}
