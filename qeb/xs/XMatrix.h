// Matrix cores and matrix entries. XMatrix holds a group's matrix directly;
// the transforms compose it from translation, rotation angles, scale and
// pivots (the transform refresh recomposes it while the changed flag is
// set); XQuatTransform holds a quaternion. Matrix entries are the display
// list items that change the model, projection or view matrix.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XQuat.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xs/XNode.h"

enum RotateOrder : int32_t {
  kRotateOrderXYZ = 0,
  kRotateOrderYZX = 1,
  kRotateOrderZXY = 2,
  kRotateOrderXZY = 3,
  kRotateOrderYXZ = 4,
  kRotateOrderZYX = 5,
};

class XMatrix : public XCore {
  XCTR_DECLARE_CONTAINER(XMatrix)
 public:
  // Copies the matrix; the changed flag is left as it is.
  void SetMatrix(const XMatrix43f& rMatrix) { m_Matrix = rMatrix; }

  XMatrix43f m_Matrix = XMatrix43f::c_Identity;
  uint32_t m_Flags = 0;
};

// Every setter of a transform copies the value and then sets the changed
// flag, even when the value is the one already held.
class XTransform : public XMatrix {
  XCTR_DECLARE_CONTAINER(XTransform)
 public:
  XTransform() { SetChanged(); }
  void SetTranslate(const XVector3f& v);
  void SetRotate(const XVector3f& v);
  void SetScale(const XVector3f& v);
  void SetRotateOrder(int32_t eOrder);

  XVector3f m_Translate{0.0f, 0.0f, 0.0f};
  XVector3f m_Rotate{0.0f, 0.0f, 0.0f};  // radians about x, y and z
  XVector3f m_Scale{1.0f, 1.0f, 1.0f};
  int32_t m_RotateOrder = kRotateOrderXYZ;
};

class XPivotTransform : public XTransform {
  XCTR_DECLARE_CONTAINER(XPivotTransform)
 public:
  void SetRotatePivot(const XCoord3f& v);
  void SetScalePivot(const XCoord3f& v);

  XCoord3f m_RotatePivot;
  XCoord3f m_ScalePivot;
};

class XFullPivotTransform : public XPivotTransform {
  XCTR_DECLARE_CONTAINER(XFullPivotTransform)
 public:
  void SetRotatePivotTrans(const XCoord3f& v);
  void SetScalePivotTrans(const XCoord3f& v);

  XCoord3f m_RotatePivotTrans;
  XCoord3f m_ScalePivotTrans;
};

class XJointTransform : public XTransform {
  XCTR_DECLARE_CONTAINER(XJointTransform)
 public:
  void SetRotateAxis(const XVector3f& v);
  void SetJointOrientation(const XVector3f& v);

  XVector3f m_RotateAxis{0.0f, 0.0f, 0.0f};
  XVector3f m_JointOrientation{0.0f, 0.0f, 0.0f};
};

// A transform whose children face the view plane.
class XViewPlaneAlignTransform : public XTransform {
  XCTR_DECLARE_CONTAINER(XViewPlaneAlignTransform)
};

class XQuatTransform : public XMatrix {
  XCTR_DECLARE_CONTAINER(XQuatTransform)
 public:
  // Copies the quaternion and marks it changed; the container's changed
  // flag is left alone.
  void SetQuat(const XQuat& q);

  XQuat m_Quat{0.0f, 0.0f, 1.0f, 0.0f};  // components in stored order
  uint8_t m_bQuatChanged = 1;
};

// A display-list entry that sets the model matrix.
class XMatrixEntry : public XContainer {
  XCTR_DECLARE_CONTAINER(XMatrixEntry)
 public:
  XMatrix4f m_Matrix = XMatrix4f::c_Identity;
};

class XProjectionMatrixEntry : public XMatrixEntry {
  XCTR_DECLARE_CONTAINER(XProjectionMatrixEntry)
};

class XViewMatrixEntry : public XMatrixEntry {
  XCTR_DECLARE_CONTAINER(XViewMatrixEntry)
};

// A camera's lens values as exported with a scene.
class XSceneCamera : public XNode {
  XCTR_DECLARE_CONTAINER(XSceneCamera)
 public:
  float m_FocalLength = 0.0f;
  float m_NearClip = 0.0f;
  float m_FarClip = 0.0f;
  XVector2f m_Aperture{0.0f, 0.0f};
};
