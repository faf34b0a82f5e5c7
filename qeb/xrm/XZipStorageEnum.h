// Lists the entries of a zip archive in table order.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/xbase/QebObject.h"

class XZipArchive;

class XZipStorageEnum : public QebObject<IXStorageEnum, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XZipStorageEnum)
  QEB_INTERFACE_ENTRY(IID_IXStorageEnum, IXStorageEnum)
  QEB_END_INTERFACE_MAP()

  // Holds a reference to the archive; starts before the first entry.
  explicit XZipStorageEnum(XZipArchive* pArchive);
  ~XZipStorageEnum() override;

  // Records {uncompressed size, name, kind 2}; fetches only the entries
  // that remain, and nothing more once the last has been fetched (until
  // Reset). E_FAIL without an archive.
  HRESULT Next(XStreamStats* pStats, uint32_t uCount, uint32_t* puFetched) override;
  // Steps over n entries; stepping past the last entry returns to before
  // the first.
  HRESULT Skip(uint32_t uCount) override;
  HRESULT Reset() override;

 private:
  XZipArchive* m_pArchive;
  uint32_t m_uNext = 0;  // index of the entry the next step reaches; 0 = before the first
};
