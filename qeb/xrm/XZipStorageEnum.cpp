#include "qeb/xrm/XZipStorageEnum.h"

#include "qeb/xrm/XZipArchive.h"

XZipStorageEnum::XZipStorageEnum(XZipArchive* pArchive) : m_pArchive(pArchive) {
  if (m_pArchive) m_pArchive->AddRef();
}

XZipStorageEnum::~XZipStorageEnum() {
  if (m_pArchive) m_pArchive->Release();
}

HRESULT XZipStorageEnum::Next(XStreamStats* pStats, uint32_t uCount, uint32_t* puFetched) {
  if (puFetched) *puFetched = 0;
  if (!m_pArchive) return E_FAIL;
  if (uCount > 0 && !pStats) return E_POINTER;
  uint32_t uFetched = 0;
  while (uFetched < uCount && m_uNext < m_pArchive->GetEntryCount()) {
    const XZipEntry* pEntry = m_pArchive->GetEntry(m_uNext++);
    pStats[uFetched].uSize = pEntry->uUncompressedSize;
    pStats[uFetched].pszName = pEntry->Name;
    pStats[uFetched].uKind = 2;
    ++uFetched;
  }
  if (puFetched) *puFetched = uFetched;
  return S_OK;
}

HRESULT XZipStorageEnum::Skip(uint32_t uCount) {
  if (!m_pArchive) return E_FAIL;
  // Stepping is one at a time in effect, so a count past the end lands
  // before the first entry without walking a huge count.
  const uint64_t uTarget = uint64_t(m_uNext) + uCount;
  m_uNext = uTarget > m_pArchive->GetEntryCount() ? 0 : static_cast<uint32_t>(uTarget);
  return S_OK;
}

HRESULT XZipStorageEnum::Reset() {
  m_uNext = 0;
  return S_OK;
}
