// XGraphSet: a serialisable list of typed, named top-level graphs. Bundles
// hold their content as a graph set; each item is a counted reference to an
// engine object (normally a graph's root node), a type GUID and a name.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xs/XSClassIds.h"

inline constexpr GUID IID_IXGraphSet = {0xC57554E6, 0xB1CD, 0x4830, {0x9F, 0x74, 0xB4, 0x28, 0x2A, 0xCA, 0x91, 0xCB}};
// The type of the graphs that bundles carry.
inline constexpr GUID GUID_GraphicalResource = {
    0x6E43CC99, 0xBE6F, 0x4BF5, {0x85, 0xD2, 0xBF, 0xCD, 0xF9, 0xAE, 0x42, 0x83}};

class IXGraphSet : public IXSerializable {
 public:
  // Appends an item; the set takes one reference on the graph. 0.
  virtual HRESULT AddGraph(const GUID* pType, IXUnknown* pGraph, const char* pszName) = 0;
  // Releases and erases the item; past the end: reported, E_FAIL.
  virtual HRESULT RemoveGraph(uint32_t nIndex) = 0;
  // Erases the n-th item (from 0) of that type; E_FAIL when there are fewer.
  virtual HRESULT RemoveGraphOfType(const GUID* pType, uint32_t n) = 0;
  virtual uint32_t GetGraphCount() = 0;
  // The item's type, graph (one reference added) and, when asked, name;
  // past the end: reported, E_FAIL and nothing written.
  virtual HRESULT GetGraph(uint32_t nIndex, GUID* pType, IXUnknown** ppGraph, XString* pName) = 0;
  virtual uint32_t GetGraphCountOfType(const GUID* pType) = 0;
  // The n-th item of the type with a reference added; none: null, E_FAIL.
  virtual HRESULT GetGraphOfType(const GUID* pType, uint32_t n, IXUnknown** ppGraph) = 0;
  // The first item of the type whose name is exactly the text.
  virtual HRESULT FindGraph(const GUID* pType, const char* pszName, IXUnknown** ppGraph) = 0;
};

class XGraphSet : public QebObject<IXGraphSet, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XGraphSet)
  QEB_BEGIN_INTERFACE_MAP(XGraphSet)
    QEB_INTERFACE_ENTRY(IID_IXGraphSet, IXGraphSet)
    QEB_INTERFACE_ENTRY(IID_IXSerializable, IXGraphSet)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXGraphSet)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXGraphSet)
  QEB_END_INTERFACE_MAP()

 public:
  // More items than this in one file is taken for a corrupt count.
  static constexpr uint32_t kMaxItems = 1u << 20;

  XGraphSet() = default;
  ~XGraphSet() override;

  // The count under "Type", then per item "Type", "Graph" and "Name".
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  // Appends the items read; the first stream error ends the read and is
  // returned. A count above kMaxItems is refused before anything is read.
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;

  HRESULT AddGraph(const GUID* pType, IXUnknown* pGraph, const char* pszName) override;
  HRESULT RemoveGraph(uint32_t nIndex) override;
  HRESULT RemoveGraphOfType(const GUID* pType, uint32_t n) override;
  uint32_t GetGraphCount() override { return static_cast<uint32_t>(m_Items.size()); }
  HRESULT GetGraph(uint32_t nIndex, GUID* pType, IXUnknown** ppGraph, XString* pName) override;
  uint32_t GetGraphCountOfType(const GUID* pType) override;
  HRESULT GetGraphOfType(const GUID* pType, uint32_t n, IXUnknown** ppGraph) override;
  HRESULT FindGraph(const GUID* pType, const char* pszName, IXUnknown** ppGraph) override;

 private:
  struct Item {
    IXUnknown* pGraph = nullptr;  // counted
    GUID type{};
    XString name;
  };
  // The index of the n-th item of the type, or the item count.
  size_t FindOfType(const GUID* pType, uint32_t n) const;

  std::vector<Item> m_Items;
};
