/*
 * Keeps three ordered maps, one for each kind of entry, and computes world matrices from the
 * stored paths on request. Add takes references to the node and its path, and ReleaseEntry gives
 * them back for Remove, Clear and the destructor. One update action, created with the scene and
 * shared by its entries, brings each matrix up to date before it is read.
 */
#include "qeb/xs/XScene.h"

#include <iterator>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XUpdateAction.h"

static const QebClassInfo s_XSceneInfo = {"XScene", 0, sizeof(XScene), &CLSID_XScene, &g_XSUnit,
                                          0,        0, 0,              nullptr,       nullptr};
QebClass XScene::c_class(&s_XSceneInfo, &XScene::c_class, &QebCreateTracked<XScene>, kCategoryObject, nullptr);

XScene::XScene() {
  IXUnknown* p = XUpdateAction::c_class.CreateInstance();
  if (p != nullptr) p->AddRef();
  m_pUpdateAction = p;
}

XScene::~XScene() {
  Clear();
  if (m_pUpdateAction != nullptr) m_pUpdateAction->Release();
}

void XScene::ReleaseEntry(Entry& e) {
  for (XContainer* p : e.path)
    if (p != nullptr) p->Release();
  e.path.clear();
  if (e.pNode != nullptr) e.pNode->Release();
  e.pNode = nullptr;
}

HRESULT XScene::Add(Kind eKind, XContainer* pNode, const void* pRoot, XContainer* const* ppPath, uint32_t uLength) {
  if (pNode == nullptr) return E_POINTER;
  std::vector<XContainer*> path(ppPath != nullptr ? ppPath : nullptr, ppPath != nullptr ? ppPath + uLength : nullptr);
  // The new path is counted before the old one is released below. An element present in both might
  // otherwise lose its last reference in between.
  for (XContainer* p : path)
    if (p != nullptr) p->AddRef();
  const Key key{reinterpret_cast<uintptr_t>(pRoot), reinterpret_cast<uintptr_t>(pNode)};
  // An existing key keeps its node reference; just the path is exchanged, so adding twice does not
  // count the node twice.
  auto [it, bNew] = m_Lists[eKind].try_emplace(key);
  if (bNew) {
    pNode->AddRef();
    it->second.pNode = pNode;
    it->second.pRoot = pRoot;
  }
  for (XContainer* p : it->second.path)
    if (p != nullptr) p->Release();
  it->second.path = std::move(path);
  return S_OK;
}

HRESULT XScene::Remove(Kind eKind, XContainer* pNode, const void* pRoot) {
  std::map<Key, Entry>& list = m_Lists[eKind];
  const uintptr_t uRoot = reinterpret_cast<uintptr_t>(pRoot);
  if (pNode != nullptr) {
    auto it = list.find(Key{uRoot, reinterpret_cast<uintptr_t>(pNode)});
    if (it == list.end()) return E_FAIL;
    ReleaseEntry(it->second);
    list.erase(it);
    return S_OK;
  }
  // Node address 0 sorts before any real node of the root, so this finds the root's first entry,
  // and the loop ends at the next root.
  auto it = list.lower_bound(Key{uRoot, 0});
  while (it != list.end() && it->first.first == uRoot) {
    ReleaseEntry(it->second);
    it = list.erase(it);
  }
  return S_OK;
}

uint32_t XScene::GetCount(Kind eKind) const { return static_cast<uint32_t>(m_Lists[eKind].size()); }

HRESULT XScene::Get(Kind eKind, uint32_t uIndex, XContainer** ppNode, const void** ppRoot) const {
  const std::map<Key, Entry>& list = m_Lists[eKind];
  const bool bInRange = uIndex < list.size();
  QEB_ASSERT(bInRange && "n < size()");
  if (!bInRange) {
    if (ppNode != nullptr) *ppNode = nullptr;
    if (ppRoot != nullptr) *ppRoot = nullptr;
    return E_INVALIDARG;
  }
  auto it = std::next(list.begin(), uIndex);
  if (ppNode != nullptr) *ppNode = it->second.pNode;
  if (ppRoot != nullptr) *ppRoot = it->second.pRoot;
  return S_OK;
}

HRESULT XScene::GetTransform(Kind eKind, XContainer* pNode, const void* pRoot, const XMatrix43f** ppMatrix) {
  std::map<Key, Entry>& list = m_Lists[eKind];
  auto it = list.find(Key{reinterpret_cast<uintptr_t>(pRoot), reinterpret_cast<uintptr_t>(pNode)});
  if (it == list.end()) {
    if (ppMatrix != nullptr) *ppMatrix = nullptr;
    return E_FAIL;
  }
  Entry& e = it->second;
  XMatrix43f world = XMatrix43f::c_Identity;
  bool bFirst = true;
  for (XContainer* p : e.path) {
    // Path elements that are null or not matrices add nothing; a path without matrices gives the
    // identity.
    if (p == nullptr || !p->GetClass()->IsKindOf(&XMatrix::c_class)) continue;
    if (m_pUpdateAction != nullptr) static_cast<IXAction*>(m_pUpdateAction)->Apply(p);
    const XMatrix43f& local = static_cast<XMatrix*>(p)->m_Matrix;
    if (bFirst) {
      world = local;
      bFirst = false;
    } else {
      // For a path of A, then B, world starts as A and becomes B * A, so the inner transform is
      // applied first.
      world.SetProduct(local, world);
    }
  }
  e.world = world;
  // The pointer leads into the map entry: the next request for the same entry overwrites the
  // matrix, and removing the entry ends its life.
  if (ppMatrix != nullptr) *ppMatrix = &e.world;
  return S_OK;
}

HRESULT XScene::Clear() {
  for (std::map<Key, Entry>& list : m_Lists) {
    for (auto& [key, entry] : list) ReleaseEntry(entry);
    list.clear();
  }
  return S_OK;
}
