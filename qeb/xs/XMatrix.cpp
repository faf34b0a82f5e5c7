/*
 * Holds the setters of the transform classes and the field tables of the matrix cores, matrix
 * entries and scene camera. A setter of the XTransform family copies its value and marks the
 * container changed, which is what makes the transform refresh recompose the matrix. The field
 * tables name the same setters, so writing a field and calling the method have one effect.
 * XQuatTransform differs in that it records a change in its own m_bQuatChanged. The fields of
 * XMatrix itself are declared without a marking setter.
 */
#include "qeb/xs/XMatrix.h"

#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xs/XSClassFamily.h"

namespace XMatrixSetters {

// Has the untyped signature of a field setter, so the Quat field entry can point at it and the
// typed method can share it. pObject must be an XQuatTransform, since the cast is not checked, and
// pValue must point to sizeof(XQuat) readable bytes.
void SetQuat(XContainer* pObject, const void* pValue) {
  auto* p = static_cast<XQuatTransform*>(pObject);
  QebMemcpy(&p->m_Quat, pValue, sizeof(XQuat));
  // Set without comparing old and new, so writing the same quaternion again still counts as a
  // change. Code that watches just the container's changed flag does not see this write.
  p->m_bQuatChanged = 1;
}

}  // namespace XMatrixSetters


// The class, type and member given to the macro must agree with the member's declaration and with
// the matching field entry, as the value is handed over by address.
void XTransform::SetTranslate(const XVector3f& v) { XS_MARKING(XTransform, XVector3f, m_Translate)(this, &v); }
void XTransform::SetRotate(const XVector3f& v) { XS_MARKING(XTransform, XVector3f, m_Rotate)(this, &v); }
void XTransform::SetScale(const XVector3f& v) { XS_MARKING(XTransform, XVector3f, m_Scale)(this, &v); }
// eOrder is one of the RotateOrder values 0 to 5 and is stored as given. The order can alter the
// composed matrix when more than one angle is non-zero, so it marks the transform as the angles
// do.
void XTransform::SetRotateOrder(int32_t eOrder) {
  XS_MARKING(XTransform, int32_t, m_RotateOrder)(this, &eOrder);
}
// Pivots are points and use XCoord3f, where translation, rotation and scale use XVector3f; the
// macro's type argument has to follow.
void XPivotTransform::SetRotatePivot(const XCoord3f& v) {
  XS_MARKING(XPivotTransform, XCoord3f, m_RotatePivot)(this, &v);
}
void XPivotTransform::SetScalePivot(const XCoord3f& v) {
  XS_MARKING(XPivotTransform, XCoord3f, m_ScalePivot)(this, &v);
}
void XFullPivotTransform::SetRotatePivotTrans(const XCoord3f& v) {
  XS_MARKING(XFullPivotTransform, XCoord3f, m_RotatePivotTrans)(this, &v);
}
void XFullPivotTransform::SetScalePivotTrans(const XCoord3f& v) {
  XS_MARKING(XFullPivotTransform, XCoord3f, m_ScalePivotTrans)(this, &v);
}
void XJointTransform::SetRotateAxis(const XVector3f& v) {
  XS_MARKING(XJointTransform, XVector3f, m_RotateAxis)(this, &v);
}
void XJointTransform::SetJointOrientation(const XVector3f& v) {
  XS_MARKING(XJointTransform, XVector3f, m_JointOrientation)(this, &v);
}
// Hands the caller's quaternion to the setter that the Quat field uses, so the two paths cannot
// drift apart.
void XQuatTransform::SetQuat(const XQuat& q) { XMatrixSetters::SetQuat(this, &q); }

// The names of the RotateOrder enum type below stand in the order of the header's enum, so
// position gives the value: kRotateOrderXZY is the fourth name and means 3. Reordering one list
// without the other would change what a number means.
XS_FIELDS(XMatrix,
          XS_MATH(XMatrix, m_Matrix, "Matrix", Matrix43f),
          XS_PRIM(XMatrix, m_Flags, "Flags", Uint32))
XS_DEFINE_CONTAINER(XMatrix, XCore, kCategoryContainer, 0)

XS_ENUM_TYPE(s_XMatrixRotateOrder, "RotateOrder", "kRotateOrderXYZ", "kRotateOrderYZX", "kRotateOrderZXY",
             "kRotateOrderXZY", "kRotateOrderYXZ", "kRotateOrderZYX")

XS_FIELDS(XTransform,
          XSWithSetter(XS_MATH(XTransform, m_Translate, "Translate", Vector3f),
                       XS_MARKING(XTransform, XVector3f, m_Translate)),
          XSWithSetter(XS_MATH(XTransform, m_Rotate, "Rotate", Vector3f), XS_MARKING(XTransform, XVector3f, m_Rotate)),
          XSWithSetter(XS_MATH(XTransform, m_Scale, "Scale", Vector3f), XS_MARKING(XTransform, XVector3f, m_Scale)),
          XSWithSetter(XS_ENUM(XTransform, m_RotateOrder, "RotateOrder", s_XMatrixRotateOrder, 0),
                       XS_MARKING(XTransform, int32_t, m_RotateOrder)))
XS_DEFINE_CONTAINER(XTransform, XMatrix, kCategoryContainer, 0)

XS_FIELDS(XPivotTransform,
          XSWithSetter(XS_MATH(XPivotTransform, m_RotatePivot, "RotatePivot", Coord3f),
                       XS_MARKING(XPivotTransform, XCoord3f, m_RotatePivot)),
          XSWithSetter(XS_MATH(XPivotTransform, m_ScalePivot, "ScalePivot", Coord3f),
                       XS_MARKING(XPivotTransform, XCoord3f, m_ScalePivot)))
XS_DEFINE_CONTAINER(XPivotTransform, XTransform, kCategoryContainer, 0)

XS_FIELDS(XFullPivotTransform,
          XSWithSetter(XS_MATH(XFullPivotTransform, m_RotatePivotTrans, "RotatePivotTrans", Coord3f),
                       XS_MARKING(XFullPivotTransform, XCoord3f, m_RotatePivotTrans)),
          XSWithSetter(XS_MATH(XFullPivotTransform, m_ScalePivotTrans, "ScalePivotTrans", Coord3f),
                       XS_MARKING(XFullPivotTransform, XCoord3f, m_ScalePivotTrans)))
XS_DEFINE_CONTAINER(XFullPivotTransform, XPivotTransform, kCategoryContainer, 0)

XS_FIELDS(XJointTransform,
          XSWithSetter(XS_MATH(XJointTransform, m_RotateAxis, "RotateAxis", Vector3f),
                       XS_MARKING(XJointTransform, XVector3f, m_RotateAxis)),
          XSWithSetter(XS_MATH(XJointTransform, m_JointOrientation, "JointOrientation", Vector3f),
                       XS_MARKING(XJointTransform, XVector3f, m_JointOrientation)))
XS_DEFINE_CONTAINER(XJointTransform, XTransform, kCategoryContainer, 0)

XS_NO_FIELDS(XViewPlaneAlignTransform)
XS_DEFINE_CONTAINER(XViewPlaneAlignTransform, XTransform, kCategoryContainer, 0)

XS_FIELDS(XQuatTransform, XSWithSetter(XS_MATH(XQuatTransform, m_Quat, "Quat", Quat), &XMatrixSetters::SetQuat))
XS_DEFINE_CONTAINER(XQuatTransform, XMatrix, kCategoryContainer, 0)

XS_FIELDS(XMatrixEntry,
          // Kept only to consume it from old files: no member, no accessors.
          XSObsoleteFrom(XSFieldSpec{"FrustumIntersectionMask", 0, 0x28, &XBase::Uint16TypeInfo::c_Instance,
                                     &XSCreateField<XSFUint16Descriptor>},
                         1),
          XS_MATH(XMatrixEntry, m_Matrix, "Matrix", Matrix4f))
XS_DEFINE_CONTAINER(XMatrixEntry, XContainer, kCategoryContainer, 1)

XS_NO_FIELDS(XProjectionMatrixEntry)
XS_DEFINE_CONTAINER(XProjectionMatrixEntry, XMatrixEntry, kCategoryContainer, 0)

XS_NO_FIELDS(XViewMatrixEntry)
XS_DEFINE_CONTAINER(XViewMatrixEntry, XMatrixEntry, kCategoryContainer, 0)

XS_FIELDS(XSceneCamera,
          XS_PRIM(XSceneCamera, m_FocalLength, "FocalLength", Float32),
          XS_PRIM(XSceneCamera, m_NearClip, "NearClip", Float32),
          XS_PRIM(XSceneCamera, m_FarClip, "FarClip", Float32),
          XS_MATH(XSceneCamera, m_Aperture, "Aperture", Vector2f))
XS_DEFINE_CONTAINER(XSceneCamera, XNode, kCategoryContainer, 0)

