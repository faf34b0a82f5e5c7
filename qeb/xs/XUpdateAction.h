// XUpdateAction brings a changed transform's matrix up to date and does
// nothing else (it never descends). XUpdateDetailCentersAction bounds the
// graph, then sets every detail switch's Center to the centre of the last
// shape below it, relative to the switch's own position.
#pragma once

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix4f.h"

class XUpdateAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
};

class XUpdateDetailCentersAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Bounds the whole graph first and starts from the identity matrix.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  const XMatrix4f* m_pCurrentMatrix = nullptr;  // not owned
  XCoord3f m_LastShapeCentre;                   // zero until a shape is met
};

// Puts both actions' binding lists into the component registry (once).
void XS_RegisterUpdateMethods();
