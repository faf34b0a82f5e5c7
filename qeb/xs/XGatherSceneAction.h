// XGatherSceneAction adds every camera, light and proxy of a graph, with
// the transform cores above it, to a scene supplied by the caller.
#pragma once

#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XScene;

class XGatherSceneAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XGatherSceneAction() override;
  // Without a scene there is nothing to fill: E_FAIL.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetScene(XScene* pScene);
  XScene* GetScene() const { return m_pScene; }

  XContainer* m_pRoot = nullptr;               // not counted
  std::vector<XContainer*> m_MatrixStack;      // not counted, outermost first

 private:
  XScene* m_pScene = nullptr;  // counted
};

void XS_RegisterGatherMethods();
