/*
 * Walks the node list of one archive, or those of a system's archives in turn, with a cursor.
 * Current finds the node at the cursor, and Next and Skip move past it. Once a system is set, the
 * archive link is no longer consulted.
 */
#include "qeb/xwad/XWadStorageEnum.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadSystem.h"

XWadStorageEnum::~XWadStorageEnum() {
  if (m_pSystem) m_pSystem->Release();
}

void XWadStorageEnum::SetArchive(XWadArchive* pArchive) {
  QEB_ASSERT(pArchive != NULL);
  if (pArchive) m_pArchiveLink = pArchive->GetLink();
}

void XWadStorageEnum::SetSystem(XWadSystem* pSystem) {
  QEB_ASSERT(pSystem != NULL);
  if (!pSystem) return;
  // The new system is referenced before the old one is released, so setting the same system again
  // cannot drop its last reference.
  pSystem->AddRef();
  if (m_pSystem) m_pSystem->Release();
  m_pSystem = pSystem;
}

XWadNode* XWadStorageEnum::Current() {
  if (!m_pSystem) {
    const XWadArchive* pArchive = m_pArchiveLink ? m_pArchiveLink->pArchive : nullptr;
    if (!pArchive || m_uPosition >= pArchive->GetMap().GetNodes().size()) return nullptr;
    return pArchive->GetMap().GetNodes()[m_uPosition];
  }
  const auto& archives = m_pSystem->GetArchives();
  // A loop, because several archives in a row may have no nodes left to give.
  while (m_uArchiveIndex < archives.size()) {
    const auto& nodes = archives[m_uArchiveIndex]->GetMap().GetNodes();
    if (m_uPosition < nodes.size()) return nodes[m_uPosition];
    ++m_uArchiveIndex;
    m_uPosition = 0;
  }
  return nullptr;
}

HRESULT XWadStorageEnum::Next(XStreamStats* pStats, uint32_t uCount, uint32_t* puFetched) {
  if (puFetched) *puFetched = 0;
  if (!pStats && uCount > 0) return E_FAIL;
  uint32_t uFetched = 0;
  for (; uFetched < uCount; ++uFetched) {
    const XWadNode* pNode = Current();
    if (!pNode) break;
    pStats[uFetched].uSize = pNode->GetSize();
    pStats[uFetched].pszName = pNode->GetName().c_str();
    pStats[uFetched].uKind = 2;
    ++m_uPosition;
  }
  // The count alone tells the end: asking for five with three nodes left fetches 3 and still
  // answers S_OK.
  if (puFetched) *puFetched = uFetched;
  return S_OK;
}

HRESULT XWadStorageEnum::Skip(uint32_t uCount) {
  for (uint32_t i = 0; i < uCount && Current(); ++i) ++m_uPosition;
  return S_OK;
}

HRESULT XWadStorageEnum::Reset() {
  m_uPosition = 0;
  m_uArchiveIndex = 0;
  return S_OK;
}
