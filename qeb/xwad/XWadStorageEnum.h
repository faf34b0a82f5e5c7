// Lists the packed files of one WAD archive, or of every archive of the
// WAD system in list order (each archive's nodes in the order they were
// read).
//
// Next fills records {packed size, name, kind 2} and moves past them, as
// every storage enumerator does, so "while Next fetches" ends. The names
// belong to the nodes: they stay valid while the archives stay mounted.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/xbase/QebObject.h"

class XWadArchive;
struct XWadArchiveLink;
class XWadNode;
class XWadSystem;

class XWadStorageEnum : public QebObject<IXStorageEnum, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XWadStorageEnum)
  QEB_INTERFACE_ENTRY(IID_IXStorageEnum, IXStorageEnum)
  QEB_END_INTERFACE_MAP()

  XWadStorageEnum() = default;
  ~XWadStorageEnum() override;

  // Over one archive (while it stays mounted) or over the whole system (a
  // reference is held).
  void SetArchive(XWadArchive* pArchive);
  void SetSystem(XWadSystem* pSystem);

  HRESULT Next(XStreamStats* pStats, uint32_t uCount, uint32_t* puFetched) override;
  // Moves n entries on, stopping at the end.
  HRESULT Skip(uint32_t uCount) override;
  HRESULT Reset() override;

 private:
  // The node at the enumerator's place (moving on to the next archive when
  // the current one is done), or null at the end.
  XWadNode* Current();

  XWadSystem* m_pSystem = nullptr;
  std::shared_ptr<XWadArchiveLink> m_pArchiveLink;
  uint32_t m_uPosition = 0;
  uint32_t m_uArchiveIndex = 0;
};
