// XScene: the run-time index of the cameras, lights and proxies found in one
// or more scene graphs, each with the chain of transform cores that places
// it. Entries are keyed by (root, node); a node found under two roots has
// two entries. World transforms are recomputed on every request, so
// animated transforms are seen as they are then. One thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xmath/XMatrix43f.h"

class XContainer;

inline constexpr GUID IID_IXScene = {0x0B4B07E5, 0x1C7B, 0x4FF6, {0x99, 0x13, 0xCF, 0xEA, 0x78, 0x24, 0xD2, 0xEB}};

class IXScene : public IXTypedObject {};

class XScene : public QebObject<IXScene, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XScene)
    QEB_INTERFACE_ENTRY(IID_IXScene, IXScene)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXScene)
  QEB_END_INTERFACE_MAP()
  QEB_DECLARE_CLASS(XScene)

 public:
  enum Kind { kCamera = 0, kLight = 1, kProxy = 2 };

  XScene();
  ~XScene() override;

  // Adds the entry, or replaces the path of the one with the same key; the
  // entry holds a reference to the node and to every path element. 0.
  HRESULT Add(Kind eKind, XContainer* pNode, const void* pRoot, XContainer* const* ppPath, uint32_t uLength);
  // A node: that entry (E_FAIL when there is none). Null: every entry of
  // the root (0 also when there were none).
  HRESULT Remove(Kind eKind, XContainer* pNode, const void* pRoot);
  uint32_t GetCount(Kind eKind) const;
  // The index-th entry in key order (no reference added). At or past the
  // count: null node and root, E_INVALIDARG.
  HRESULT Get(Kind eKind, uint32_t uIndex, XContainer** ppNode, const void** ppRoot) const;
  // The world transform, p * local(innermost) * ... * local(outermost),
  // stored in the entry. No entry: null and E_FAIL.
  HRESULT GetTransform(Kind eKind, XContainer* pNode, const void* pRoot, const XMatrix43f** ppMatrix);
  HRESULT Clear();

  HRESULT AddCamera(XContainer* n, const void* r, XContainer* const* p, uint32_t l) { return Add(kCamera, n, r, p, l); }
  HRESULT RemoveCamera(XContainer* n, const void* r) { return Remove(kCamera, n, r); }
  uint32_t GetCameraCount() const { return GetCount(kCamera); }
  HRESULT GetCamera(uint32_t i, XContainer** n, const void** r) const { return Get(kCamera, i, n, r); }
  HRESULT GetCameraTransform(XContainer* n, const void* r, const XMatrix43f** m) { return GetTransform(kCamera, n, r, m); }
  HRESULT AddLight(XContainer* n, const void* r, XContainer* const* p, uint32_t l) { return Add(kLight, n, r, p, l); }
  HRESULT RemoveLight(XContainer* n, const void* r) { return Remove(kLight, n, r); }
  uint32_t GetLightCount() const { return GetCount(kLight); }
  HRESULT GetLight(uint32_t i, XContainer** n, const void** r) const { return Get(kLight, i, n, r); }
  HRESULT GetLightTransform(XContainer* n, const void* r, const XMatrix43f** m) { return GetTransform(kLight, n, r, m); }
  HRESULT AddProxy(XContainer* n, const void* r, XContainer* const* p, uint32_t l) { return Add(kProxy, n, r, p, l); }
  HRESULT RemoveProxy(XContainer* n, const void* r) { return Remove(kProxy, n, r); }
  uint32_t GetProxyCount() const { return GetCount(kProxy); }
  HRESULT GetProxy(uint32_t i, XContainer** n, const void** r) const { return Get(kProxy, i, n, r); }
  HRESULT GetProxyTransform(XContainer* n, const void* r, const XMatrix43f** m) { return GetTransform(kProxy, n, r, m); }

 private:
  // By root address, then node address.
  using Key = std::pair<uintptr_t, uintptr_t>;
  struct Entry {
    XContainer* pNode = nullptr;  // counted
    const void* pRoot = nullptr;  // identity only
    std::vector<XContainer*> path;  // counted, outermost first
    XMatrix43f world;
  };
  static void ReleaseEntry(Entry& e);
  std::map<Key, Entry> m_Lists[3];
  IXUnknown* m_pUpdateAction = nullptr;
};
