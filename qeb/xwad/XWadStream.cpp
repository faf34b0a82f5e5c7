/*
 * Serves one packed file's bytes out of the archive's shared file, keeping an absolute position of
 * its own. Before Attach, and after the archive resets, GetArchive answers null; Read, Seek and
 * Stat depend on that check before they touch the node pointer, which may be dangling by then.
 */
#include "qeb/xwad/XWadStream.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"

bool XWadStream::Attach(XWadArchive* pArchive, XWadNode* pNode) {
  QEB_ASSERT(pNode != NULL);
  QEB_ASSERT(pArchive != NULL && "pParentWadSystem != NULL");
  if (!pNode || !pArchive) return false;
  m_pLink = pArchive->GetLink();
  m_pNode = pNode;
  m_uPosition = pNode->GetDataOffset();
  return true;
}

XWadArchive* XWadStream::GetArchive() const { return m_pLink ? m_pLink->pArchive : nullptr; }

XWadNode* XWadStream::GetNode() const { return GetArchive() ? m_pNode : nullptr; }

uint32_t XWadStream::GetNodeSize() const {
  const XWadNode* pNode = GetNode();
  return pNode ? pNode->GetSize() : 0;
}

HRESULT XWadStream::Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) {
  QEB_ASSERT(pBuffer != NULL);
  if (puRead) *puRead = 0;
  if (uSize == 0) return S_OK;
  XWadArchive* pArchive = GetArchive();
  if (!pBuffer || !pArchive || !pArchive->GetFile()) return E_FAIL;
  // The sum cannot wrap, since a mounted archive's files lie inside a file of less than 2 GiB.
  const uint32_t uEnd = m_pNode->GetDataOffset() + m_pNode->GetSize();
  const uint32_t uLeft = m_uPosition < uEnd ? uEnd - m_uPosition : 0;
  const uint32_t uCount = uSize < uLeft ? uSize : uLeft;
  if (uCount > 0 && !pArchive->ReadAt(m_uPosition, pBuffer, uCount)) {
    QebDebugPrintf(0, "Problem Reading from Stream [%s]\n", pArchive->GetPath().c_str());
    return E_FAIL;
  }
  m_uPosition += uCount;
  if (puRead) *puRead = uCount;
  // With 20 bytes left, a request for 50 delivers 20, moves to the end and answers
  // XSTREAM_E_READFAILED, so callers must look at the count as well as the result.
  return uCount == uSize ? S_OK : XSTREAM_E_READFAILED;
}

HRESULT XWadStream::Write(const void*, uint32_t, uint32_t* puWritten) {
  if (puWritten) *puWritten = 0;
  return E_NOTIMPL;
}

HRESULT XWadStream::Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) {
  if (!GetArchive()) return E_FAIL;
  const int64_t iStart = m_pNode->GetDataOffset();
  const int64_t iSize = m_pNode->GetSize();
  // Signed 64-bit arithmetic lets a negative offset go below the start and be clamped instead of
  // wrapping.
  const int64_t iNow = int64_t{m_uPosition} - iStart;
  // Set before the origin is examined, so it is filled in even when the seek is then refused.
  if (puPrevious) *puPrevious = static_cast<uint32_t>(iNow);
  int64_t iTarget = 0;
  switch (uOrigin) {
    case XSTREAM_SEEK_SET:
      if (iOffset == iNow) return S_OK;
      iTarget = iOffset;
      break;
    case XSTREAM_SEEK_CUR:
      iTarget = iNow + iOffset;
      break;
    case XSTREAM_SEEK_END:
      iTarget = iSize + iOffset;
      if (iTarget < 0 || iTarget > iSize) return XSTREAM_E_SEEKFAILED;
      break;
    default:
      return XSTREAM_E_BADORIGIN;
  }
  if (iTarget < 0) iTarget = 0;
  if (iTarget > iSize) iTarget = iSize;
  m_uPosition = static_cast<uint32_t>(iStart + iTarget);
  return S_OK;
}

HRESULT XWadStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(pStats != NULL);
  if (!pStats) return E_FAIL;
  const XWadNode* pNode = GetNode();
  if (!pNode) return E_FAIL;
  pStats->uSize = pNode->GetSize();
  // The name is borrowed from the node and is gone once the archive resets.
  pStats->pszName = pNode->GetName().c_str();
  pStats->uKind = 2;
  return S_OK;
}
