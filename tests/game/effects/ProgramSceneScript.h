// The render manager with the program's scene script, made the engine's
// instance for the life of a test. Queueing primitive records needs no
// drawing context.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/support/PrimitiveRecords.h"
#include "tests/support/TestSceneScript.h"

namespace effectstest {

class ProgramSceneScript {
 public:
  ProgramSceneScript() : m_pRm(new XOpenGLRenderManager) {
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    test_support::InstallProgramSceneScript(m_pRm.Get());
  }
  ~ProgramSceneScript() { XOpenGLRenderManager::c_pTheInstance = nullptr; }
  ProgramSceneScript(const ProgramSceneScript&) = delete;
  ProgramSceneScript& operator=(const ProgramSceneScript&) = delete;

  // The named layer (null when the script has none), its primitive
  // storage made when asked, as the world system makes its layers'.
  const SceneLayer* Layer(const char* pszName, bool bRegister) {
    const SceneLayer* pLayer = m_pRm->GetSceneScript()->FindLayer(pszName);
    if (pLayer != nullptr && bRegister) m_pRm->GetPrimitiveSystem().CreateLayerStorage(pLayer->GetIndex(), -1);
    return pLayer;
  }
  XPrimitiveSystem& Primitives() { return m_pRm->GetPrimitiveSystem(); }
  test_support::PrimitiveRecordView Records(const SceneLayer* pLayer) const {
    return test_support::PrimitiveRecords(m_pRm->GetPrimitiveSystem(), pLayer);
  }

 private:
  QebPtr<XOpenGLRenderManager> m_pRm;
};

}  // namespace effectstest
