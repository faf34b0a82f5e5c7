// What tests read of the primitive system: a layer's records of this frame
// in the order they were added, and a render manager made the engine's
// instance for the life of a test, so that callers that reach the
// primitive layers through it (the front end, the world system) have one.
#pragma once

#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace test_support {

// A live view of a layer's records: it reads the layer each time it is
// asked, so that it follows what callers add after it was made.
class PrimitiveRecordView {
 public:
  PrimitiveRecordView(const XPrimitiveSystem& system, int32_t iLayer) : m_pSystem(&system), m_iLayer(iLayer) {}
  size_t size() const {
    const XPrimitiveLayer* pLayer = m_pSystem->GetLayer(m_iLayer);
    return pLayer && pLayer->m_pSubList ? static_cast<size_t>(pLayer->m_Count) : 0u;
  }
  bool empty() const { return size() == 0; }
  const XPrimitive& operator[](size_t i) const { return m_pSystem->GetLayer(m_iLayer)->m_pSubList[i]; }
  const XPrimitive& front() const { return (*this)[0]; }
  const XPrimitive& back() const { return (*this)[size() - 1]; }
  const XPrimitive* begin() const { return empty() ? nullptr : &front(); }
  const XPrimitive* end() const { return empty() ? nullptr : &front() + size(); }

 private:
  const XPrimitiveSystem* m_pSystem;
  int32_t m_iLayer;
};

inline PrimitiveRecordView PrimitiveRecords(const XPrimitiveSystem& system, int32_t iLayer) {
  return PrimitiveRecordView(system, iLayer);
}

inline PrimitiveRecordView PrimitiveRecords(const XPrimitiveSystem& system, const SceneLayer* pLayer) {
  return PrimitiveRecordView(system, pLayer ? pLayer->GetIndex() : -1);
}

class InstalledRenderManager {
 public:
  InstalledRenderManager() : m_pRm(new XOpenGLRenderManager) { XOpenGLRenderManager::c_pTheInstance = m_pRm.Get(); }
  ~InstalledRenderManager() {
    if (XOpenGLRenderManager::c_pTheInstance == m_pRm.Get()) XOpenGLRenderManager::c_pTheInstance = nullptr;
  }
  InstalledRenderManager(const InstalledRenderManager&) = delete;
  InstalledRenderManager& operator=(const InstalledRenderManager&) = delete;

  XOpenGLRenderManager* Get() const { return m_pRm.Get(); }
  XPrimitiveSystem& Primitives() { return m_pRm->GetPrimitiveSystem(); }
  PrimitiveRecordView Records(int32_t iLayer) const {
    return PrimitiveRecords(m_pRm->GetPrimitiveSystem(), iLayer);
  }

 private:
  QebPtr<XOpenGLRenderManager> m_pRm;
};

}  // namespace test_support
