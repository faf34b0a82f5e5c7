// XCloneAction copies a graph of containers to a chosen depth: mode 0 the
// root only, mode 1 the interior nodes and cores (leaves shared), any other
// mode everything; share classes and a callback can keep objects shared.
// An object referenced twice is copied once.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XContainer;

// Keeps the copies of one application: source -> copy, each copy counted.
class XSCloneMap {
 public:
  ~XSCloneMap() { Clear(); }
  XContainer* Find(XContainer* pSource) const;
  void Insert(XContainer* pSource, XContainer* pCopy);
  void Clear();

 private:
  std::map<const XContainer*, XContainer*> m_Copies;
};

class XCloneAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // (object, 1 when it would be copied, user data) -> non-zero to copy.
  using CloneCallback = int32_t (*)(XContainer* pObject, int32_t bWouldCopy, void* pData);

  ~XCloneAction() override;
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  void SetCloneMode(int32_t nMode) { m_nCloneMode = nMode; }
  int32_t GetCloneMode() const { return m_nCloneMode; }
  // The new root after Apply (held by the action until the next Apply).
  XContainer* GetResult() const { return m_pResult; }
  void AddShareClass(const QebClass* pClass) { m_ShareClasses.push_back(pClass); }
  void ClearShareClasses() { m_ShareClasses.clear(); }
  void SetCloneCallback(CloneCallback pfn, void* pData) {
    m_pfnCloneCallback = pfn;
    m_pCallbackData = pData;
  }

  // -- Used by the walk --
  bool ShouldShare(XContainer* pObject);
  void SetResult(XContainer* p);
  XSCloneMap m_CloneMap;
  uint8_t m_bAtRoot = 0;

 private:
  int32_t m_nCloneMode = 2;
  XContainer* m_pResult = nullptr;  // counted
  CloneCallback m_pfnCloneCallback = nullptr;
  void* m_pCallbackData = nullptr;
  std::vector<const QebClass*> m_ShareClasses;
};

// Copies only what a callback asks for (1: the object, 3: the object and
// everything below it) and every object on the path from the root down to
// those copies; the rest stays shared with the source graph.
class XConservativeCloneAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  using CloneCallback = uint32_t (*)(XContainer* pObject, void* pData);

  ~XConservativeCloneAction() override;
  // Without a callback there is nothing to decide: E_FAIL.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  void SetMode(int32_t nMode) { m_nMode = nMode; }
  int32_t GetMode() const { return m_nMode; }
  XContainer* GetResult() const { return m_pResult; }
  void SetCloneCallback(CloneCallback pfn, void* pData) {
    m_pfnCloneCallback = pfn;
    m_pCallbackData = pData;
  }

  // -- Used by the walk --
  uint32_t Decide(XContainer* pObject) const { return m_pfnCloneCallback(pObject, m_pCallbackData); }
  void SetResult(XContainer* p);
  XSCloneMap m_CloneMap;
  uint8_t m_bAtRoot = 0;
  uint32_t m_uInheritedDecision = 0;

 private:
  int32_t m_nMode = 0;
  XContainer* m_pResult = nullptr;  // counted
  CloneCallback m_pfnCloneCallback = nullptr;
  void* m_pCallbackData = nullptr;
};

// Puts both actions' binding lists into the component registry (once).
void XS_RegisterCloneMethods();
