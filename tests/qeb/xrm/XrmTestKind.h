// A resource kind for tests: a descriptor with its own pool and an instance
// that records what the base classes hand it. The manager's kinds register
// their pools the same way (XGraphicalResourceManager::RegisterKindPool).
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xrm/SceneScript.h"

namespace xrmtest {

class TestInstance : public XResourceInstance {
 public:
  static int32_t GetStaticResourceType() { return kRDT_Null; }
  int32_t GetResourceType() const override { return kRDT_Null; }
  const char* GetTypeName() const override { return "TestInstance"; }
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayers, bool bRealtime) override {
    const HRESULT hr = XResourceInstance::Initialise(pDescriptor, pszLayers, bRealtime);
    SetDescriptor(pDescriptor);
    SetVisibleBit(true);
    m_pOwner = nullptr;
    uUpdates = 0;
    return hr;
  }
  HRESULT Update(float fStep) override {
    ++uUpdates;
    fLastStep = fStep;
    updateThread = std::this_thread::get_id();
    // Work standing for an animation step's (benchmarks): a chain of
    // dependent multiply-adds that the compiler cannot fold.
    float fValue = fWorkResult;
    for (uint32_t i = 0; i < uWork; ++i) fValue = fValue * 0.999f + fStep + 1.0f;
    fWorkResult = fValue;
    if (bUnregisterInUpdate) XGraphicalResourceManager::c_pTheInstance->UnregisterForUpdate(this);
    if (pRegisterInUpdate) {
      for (XResourceInstance* p : *pRegisterInUpdate) XGraphicalResourceManager::c_pTheInstance->RegisterForUpdate(p);
      pRegisterInUpdate = nullptr;
    }
    return 0;
  }
  uint8_t GetSectionId() const override { return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0; }
  HRESULT FreeToPool() override;
  HRESULT OnFinalRelease() override {
    const HRESULT hr = XResourceInstance::OnFinalRelease();
    XGraphicalResourceManager::c_pTheInstance->QueuePendingFree(this);
    return hr;
  }
  HRESULT ApplyPosition(const XVector3f& v) override {
    appliedPosition = v;
    ++uFastPaths;
    return 0;
  }
  HRESULT ApplyRotation(const XVector3f&) override {
    ++uFastPaths;
    return 0;
  }
  HRESULT ApplyScale(const XVector3f&) override {
    ++uFastPaths;
    return 0;
  }
  HRESULT ApplyMatrix(const XMatrix43f& m) override {
    appliedMatrix = m;
    ++uMatrices;
    return 0;
  }
  HRESULT OnVisibilityChanged(bool) override { return 0; }

  std::atomic<uint32_t> uUpdates{0};
  float fLastStep = -1.0f;
  // The thread of the last update (read once the pass has returned).
  std::thread::id updateThread;
  // Rounds of work each update does (0: none).
  uint32_t uWork = 0;
  float fWorkResult = 0.0f;
  bool bUnregisterInUpdate = false;
  // Registered (once) by the next update, as an instance starting others would.
  const std::vector<TestInstance*>* pRegisterInUpdate = nullptr;
  XVector3f appliedPosition{};
  XMatrix43f appliedMatrix{};
  uint32_t uFastPaths = 0;
  uint32_t uMatrices = 0;
};

class TestDescriptor : public XBaseResourceDescriptor {
 public:
  static XResourcePool<TestInstance>& Pool() {
    static XResourcePool<TestInstance> s_Pool;
    return s_Pool;
  }
  static int32_t GetStaticType() { return kRDT_Null; }
  int32_t GetType() const override { return kRDT_Null; }
  const char* GetTypeName() const override { return "Null"; }
  HRESULT CreateInstance(XResourceInstance*& rp, const char* pszLayers, bool bRealtime) override {
    return CreatePooledInstance(Pool(), rp, pszLayers, bRealtime);
  }
  HRESULT DestroyInstance(XResourceInstance* p) override { return DestroyPooledInstance(Pool(), p); }
  int32_t GetFirstInstancePosition() const override { return FirstPooledPosition(Pool()); }
  XResourceInstance* GetNextInstance(int32_t& rPos) const override { return NextPooledInstance(Pool(), rPos); }
};

inline HRESULT TestInstance::FreeToPool() {
  XBaseResourceDescriptor* pDescriptor = m_pDescriptor;
  if (pDescriptor) pDescriptor->AddRef();
  if (pDescriptor) pDescriptor->DestroyInstance(this);
  ReleaseDescriptor();
  if (pDescriptor) pDescriptor->Release();
  return 0;
}

inline void RegisterTestKind() { XGraphicalResourceManager::RegisterKindPool(kRDT_Null, &TestDescriptor::Pool()); }

// A started manager singleton with the test kind's pool of uNulls, a scene
// script of ten layers ("L0" .. "L9") and named descriptors on request.
class GrmTestScope {
 public:
  explicit GrmTestScope(const QebConfigEntry* pConfig = nullptr) {
    RegisterTestKind();
    m_pPreviousConfig = QebConfigSetTable(pConfig ? pConfig : c_Config);
    m_pKeep = XGraphicalResourceManager::c_class.CreateInstance();
    pGrm = XGraphicalResourceManager::c_pTheInstance;
    pScript->AddRef();
    for (int i = 0; i < 10; ++i) {
      auto* pLayer = new SceneLayer;
      pLayer->SetName(("L" + std::to_string(i)).c_str());
      pScript->AddLayer(pLayer);
    }
    pScript->RenumberLayers();
    pGrm->SetSceneScript(pScript);
  }
  ~GrmTestScope() {
    pGrm->FlushPendingFrees();
    pGrm->Shutdown();
    pGrm->SetSceneScript(nullptr);
    pScript->Release();
    m_pKeep = nullptr;
    // The root object manager holds the singleton too: let it go, so that
    // the next scope builds a new manager.
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    QebConfigSetTable(m_pPreviousConfig);
  }
  void Start() { pGrm->Initialise(&cullSort, nullptr); }
  TestDescriptor* AddDescriptor(const char* pszName, uint8_t uSection = 0) {
    QebPtr<TestDescriptor> p = new TestDescriptor;
    p->SetResourceId(pszName);
    p->GetSectionId() = uSection;
    pGrm->RegisterDescriptor(p);
    return p.Get();
  }
  TestInstance* Create(const char* pszName, const char* pszLayers = nullptr, bool bRealtime = false) {
    XResourceInstance* p = nullptr;
    pGrm->CreateInstance(pszName, p, pszLayers, bRealtime);
    return static_cast<TestInstance*>(p);
  }

  static inline const QebConfigEntry c_Config[] = {{"GRM.MaxNulls", "8"}, {nullptr, nullptr}};
  XGraphicalResourceManager* pGrm = nullptr;
  XCullSortAction cullSort;
  SceneScript* pScript = new SceneScript(1280, 720);

 private:
  QebPtr<IXUnknown> m_pKeep;
  const QebConfigEntry* m_pPreviousConfig = nullptr;
};

}  // namespace xrmtest
