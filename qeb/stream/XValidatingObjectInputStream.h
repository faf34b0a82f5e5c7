// XValidatingObjectInputStream: reads the compact form written by
// XValidatingObjectOutputStream (see there for the layout) with the same
// validation map.
//
// SetMap resolves every map entry to a class through the type resolver (set
// SetTypeResolver first when not the root object manager's). Objects are
// created map position by map position; a map class with objects that no
// resolver knows is a load error. The compact form carries no root id: the
// root is the first object of its class from which every object can be
// reached, preferring one that no other object refers to (the writer walks
// the graph from the root, so every object is reachable from it).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/IXValidationMap.h"
#include "qeb/stream/XBinaryObjectIn.h"

inline constexpr GUID CLSID_XValidatingObjectInputStream = {
    0x2C8ACACB, 0xB3CE, 0x432F, {0x88, 0x14, 0x5A, 0xFD, 0xB2, 0x1A, 0x4B, 0xC2}};

class XValidatingObjectInputStream : public XBinaryObjectIn, public IXValidationMap {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  static XValidatingObjectInputStream* Create();

  QEB_BEGIN_INTERFACE_MAP(XValidatingObjectInputStream)
  QEB_INTERFACE_ENTRY(IID_IXObjectInputStream, IXObjectInputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXObjectInputStream)
  QEB_INTERFACE_ENTRY(IID_IXValidationMap, IXValidationMap)
  QEB_END_INTERFACE_MAP()
  uint32_t AddRef() override { return XBinaryObjectIn::AddRef(); }
  uint32_t Release() override { return XBinaryObjectIn::Release(); }

  XValidatingObjectInputStream();

  HRESULT SetMap(const GUID* const* ppMap) override;
  uint32_t GetMapCount() const { return m_uMapCount; }

 protected:
  HRESULT ReadHeader() override;
  HRESULT ReadTypeTable() override;
  HRESULT ReadGuidChunk() override { return S_OK; }
  HRESULT ReadSchemaChunk() override { return S_OK; }
  HRESULT ReadStringChunk() override;
  QebClass* ResolveTypeClass(const TypeRecord& record) override { return record.pClass; }
  HRESULT ChooseRootId(uint32_t* puRootId) override;

 private:
  const GUID* const* m_ppMap = nullptr;
  uint32_t m_uMapCount = 0;
  std::vector<QebClass*> m_Classes;
};
