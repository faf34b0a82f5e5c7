// A thread-pool job that renders one frame of an application with the step
// stored beside it.
#pragma once

#include "qeb/xbase/XTTask.h"

namespace QebHelp {

class Qeb3dAppBase;

class AppBaseRenderTask : public XTTask {
 public:
  explicit AppBaseRenderTask(Qeb3dAppBase* pApp) : m_pApp(pApp) {}
  void Run() override;

  void SetStep(float fStep) { m_fStep = fStep; }
  float GetStep() const { return m_fStep; }

 private:
  Qeb3dAppBase* m_pApp;
  float m_fStep = 0.0f;
};

}  // namespace QebHelp
