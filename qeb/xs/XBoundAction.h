// XBoundAction: computes bounding spheres and boxes over a scene graph,
// stores them into the nodes whose bound mode asks for it, and leaves the
// root's sphere and box and the union box of every geometry met. Nodes with
// frozen (static) bounds contribute their stored bounds without being
// descended into; the update flags freeze what was computed.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XBoundSphere.h"
#include "qeb/xmath/XMatrix43f.h"

class XContainer;

class XBoundAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  static constexpr uint32_t kBoundUpdate_FreezeGeometry = 1;
  static constexpr uint32_t kBoundUpdate_FreezeShapes = 2;
  static constexpr uint32_t kBoundUpdate_FreezeNodes = 8;

  ~XBoundAction() override;

  // Resets the results: empty sphere and boxes, identity matrix, unit
  // dequantisation scale without a matrix, no current shape.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  void SetUpdateFlags(uint32_t uFlags) { m_uUpdateFlags = uFlags; }
  uint32_t GetUpdateFlags() const { return m_uUpdateFlags; }
  const XBoundSphere* GetSphere() const { return &m_Sphere; }
  const XBoundBox* GetBox() const { return &m_Box; }
  const XBoundBox* GetUnionBox() const { return &m_UnionBox; }
  void TransformSphere(const XBoundSphere& sphere, const XMatrix43f& m);
  void SetDescendStatic(uint8_t bOn) { m_bDescendStatic = bOn; }
  uint8_t GetDescendStatic() const { return m_bDescendStatic; }

  // The sphere, and the box made from it.
  void SetSphere(const XBoundSphere& sphere);
  // The box, and the sphere made from it.
  void SetBox(const XBoundBox& box);
  // Grows the union box; an empty box leaves it as it is (and is reported).
  void ExtendUnionBox(const XBoundBox& box);
  const XMatrix43f* GetMatrix() const { return &m_Matrix; }
  // The node-to-parent transform applied first: m * current.
  void MultMatrix(const XMatrix43f& m);
  void SetMatrix(const XMatrix43f& m) { m_Matrix = m; }
  // The scale alone: 16-bit positions are q * scale * 2^-15.
  void SetDeQuantScale(float x, float y, float z) {
    m_DeQuantScale[0] = x;
    m_DeQuantScale[1] = y;
    m_DeQuantScale[2] = z;
    m_bDeQuantMatrix = 0;
  }
  // A shader's "deQuantValues" matrix: 16-bit positions are
  // q * step + offset, the form the geometry quantiser writes.
  void SetDeQuantStepAndOffset(const float* pStep, const float* pOffset) {
    for (int i = 0; i < 3; ++i) {
      m_DeQuantScale[i] = pStep[i];
      m_DeQuantOffset[i] = pOffset[i];
    }
    m_bDeQuantMatrix = 1;
  }
  const float* GetDeQuantScale() const { return m_DeQuantScale; }
  const float* GetDeQuantOffset() const { return m_DeQuantOffset; }
  bool HasDeQuantMatrix() const { return m_bDeQuantMatrix != 0; }

  XContainer* m_pCurrentShape = nullptr;  // not counted

 private:
  IXUnknown* m_pGraphFilter = nullptr;
  XBoundSphere m_Sphere;
  XBoundBox m_Box;
  XBoundBox m_UnionBox;
  XMatrix43f m_Matrix;
  uint8_t m_bDescendStatic = 0;
  uint32_t m_uUpdateFlags = 0;
  float m_DeQuantScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_DeQuantOffset[3] = {0.0f, 0.0f, 0.0f};
  uint8_t m_bDeQuantMatrix = 0;
};

// Puts the bound action's binding list into the component registry (once).
void XS_RegisterBoundMethods();
