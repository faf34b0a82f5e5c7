/*
 * Reads one archive entry forward, either copying stored bytes or running them through zlib. Init
 * takes references to the archive and its stream and resets all positions; Read then checks the
 * state and hands over to ReadStored or ReadDeflated. Two counters advance separately: m_uPosition
 * in uncompressed bytes and m_uConsumed in compressed ones. A failure sets m_bDamaged, which only
 * another Init clears.
 */
#include "qeb/xrm/XZipStream.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xrm/XZipArchive.h"

XZipStream::~XZipStream() {
  EndInflate();
  if (m_pStream) m_pStream->Release();
  if (m_pArchive) m_pArchive->Release();
}

HRESULT XZipStream::Init(XZipArchive* pParent, uint32_t uDataOffset, uint32_t uCompressedSize,
                         uint32_t uUncompressedSize, bool bStored) {
  QEB_ASSERT(pParent != 0);
  if (!pParent || !pParent->GetStream()) return E_FAIL;
  // New references come before the old ones are released, so a second Init with the same archive
  // does not drop it midway.
  pParent->AddRef();
  if (m_pArchive) m_pArchive->Release();
  m_pArchive = pParent;
  IXStream* pStream = pParent->GetStream();
  pStream->AddRef();
  if (m_pStream) m_pStream->Release();
  m_pStream = pStream;
  m_uDataOffset = uDataOffset;
  m_uCompressedSize = uCompressedSize;
  m_uUncompressedSize = uUncompressedSize;
  m_uPosition = 0;
  m_uConsumed = 0;
  m_bStored = bStored;
  m_bDamaged = false;
  // Must come before m_Inflate is overwritten below, or the memory zlib holds for an earlier entry
  // would be lost.
  EndInflate();
  if (m_bStored) return S_OK;
  m_Inflate = z_stream{};
  // Raw deflate: no zlib header, a 32 KiB window.
  if (inflateInit2(&m_Inflate, -MAX_WBITS) != Z_OK) return E_FAIL;
  m_bInflating = true;
  return S_OK;
}

void XZipStream::EndInflate() {
  if (!m_bInflating) return;
  inflateEnd(&m_Inflate);
  m_bInflating = false;
}

HRESULT XZipStream::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  uint32_t uRead = 0;
  if (!puRead) puRead = &uRead;
  *puRead = 0;
  if (m_bDamaged) return E_FAIL;
  // The end is tested before the size, so a 0-byte read at the end also answers
  // XSTREAM_E_READFAILED, as does the first read of an empty entry.
  if (m_uPosition >= m_uUncompressedSize) return XSTREAM_E_READFAILED;
  if (uSize == 0) return S_OK;
  if (!pBuffer) return E_POINTER;
  return m_bStored ? ReadStored(pBuffer, uSize, puRead) : ReadDeflated(pBuffer, uSize, puRead);
}

HRESULT XZipStream::ReadStored(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  // Read has made sure the position is below the size, so the subtraction cannot wrap. With size
  // 100 and position 90, a request for 64 gives 10.
  const uint32_t uCount = std::min(uSize, m_uUncompressedSize - m_uPosition);
  if (FAILED(XZipArchive::ReadAt(m_pStream, m_uDataOffset + m_uPosition, pBuffer, uCount))) {
    m_bDamaged = true;
    return E_FAIL;
  }
  m_uPosition += uCount;
  *puRead = uCount;
  return S_OK;
}

HRESULT XZipStream::ReadDeflated(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  if (!m_bInflating) {
    m_bDamaged = true;
    return E_FAIL;
  }
  // Never more than the entry's size, whatever the deflate data holds.
  const uint32_t uWanted = std::min(uSize, m_uUncompressedSize - m_uPosition);
  m_Inflate.next_out = static_cast<Bytef*>(pBuffer);
  m_Inflate.avail_out = uWanted;
  bool bFailed = false;
  while (m_Inflate.avail_out > 0) {
    // Input is fetched only when zlib has used up the last chunk; what is left over stays in
    // m_aInput for the next Read. An entry of 70000 compressed bytes arrives as 32768, 32768 and
    // 4464.
    if (m_Inflate.avail_in == 0 && m_uConsumed < m_uCompressedSize) {
      // Other entry streams of the archive move the shared stream: read
      // from this entry's own place every time.
      const uint32_t uChunk = std::min(kInputBufferSize, m_uCompressedSize - m_uConsumed);
      if (FAILED(XZipArchive::ReadAt(m_pStream, m_uDataOffset + m_uConsumed, m_aInput, uChunk))) {
        bFailed = true;
        break;
      }
      m_Inflate.next_in = m_aInput;
      m_Inflate.avail_in = uChunk;
      m_uConsumed += uChunk;
    }
    const int iResult = inflate(&m_Inflate, Z_SYNC_FLUSH);
    if (iResult == Z_STREAM_END) {
      // Deflate data that ends before the entry's size is damaged.
      if (m_Inflate.avail_out > 0) bFailed = true;
      break;
    }
    // Z_BUF_ERROR only means no progress was possible. It is final once the input is used up;
    // otherwise the next pass refills. This also ends the loop on truncated data.
    if (iResult == Z_BUF_ERROR && m_Inflate.avail_in == 0 && m_uConsumed >= m_uCompressedSize) {
      bFailed = true;  // no compressed byte left and no progress
      break;
    }
    if (iResult != Z_OK && iResult != Z_BUF_ERROR) {
      bFailed = true;  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, Z_STREAM_ERROR
      break;
    }
  }
  // Bytes inflated before a failure are still counted and reported, together with E_FAIL.
  const uint32_t uProduced = uWanted - m_Inflate.avail_out;
  m_Inflate.next_out = nullptr;
  m_Inflate.avail_out = 0;
  m_uPosition += uProduced;
  *puRead = uProduced;
  if (bFailed) {
    m_bDamaged = true;
    EndInflate();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT XZipStream::Write(const void*, uint32_t, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  return E_NOTIMPL;
}

HRESULT XZipStream::Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) {
  if (puPrevious) *puPrevious = m_uPosition;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      // The sign test matters: -1 cast to unsigned is 4294967295, which could otherwise equal a
      // position.
      return static_cast<uint32_t>(iOffset) == m_uPosition && iOffset >= 0 ? S_OK : E_NOTIMPL;
    case XSTREAM_SEEK_CUR:
      return iOffset == 0 ? S_OK : XSTREAM_E_BADORIGIN;
    case XSTREAM_SEEK_END:
      return E_NOTIMPL;
    default:
      return XSTREAM_E_BADORIGIN;
  }
}

HRESULT XZipStream::SetSize(uint32_t) { return E_NOTIMPL; }

HRESULT XZipStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  pStats->uSize = m_uUncompressedSize;
  pStats->pszName = nullptr;
  pStats->uKind = 2;
  return S_OK;
}
