// Scene-graph nodes and the core objects that give groups their meaning:
// XNode (bounds, bound mode, name), XInteriorNode (children), XGroup (core,
// visibility), XShape (shader, geometry) and XCore (no fields).
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XBoundSphere.h"

class QebArray;

// How the bound action treats a node's or geometry's stored bounds.
enum UpdateMode : int32_t { kUpdateModeStatic = 0, kUpdateModeDynamic = 1, kUpdateModeIgnore = 2 };

class XNode : public XContainer {
  XCTR_DECLARE_CONTAINER(XNode)
 public:
  const XString& GetName() const override { return m_Name; }

  XBoundSphere m_Bounds;  // the empty sphere
  XBoundBox m_BoundBox;   // the empty box
  int32_t m_BoundMode = kUpdateModeDynamic;
  XString m_Name;
};

class XInteriorNode : public XNode {
  XCTR_DECLARE_CONTAINER(XInteriorNode)
 public:
  QebArray* m_Children = nullptr;  // XNode references, walked in order
};

class XCore : public XContainer {
  XCTR_DECLARE_CONTAINER(XCore)
};

class XGroup : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XGroup)
 public:
  // Object flags of a group (bits 26 and 29 of the container flags word).
  // Hidden: the cull-and-sort and bound actions skip the group and all
  // below it. Frozen: the animation below it is held.
  static constexpr uint8_t kObjectFlagHidden = 0x04;
  static constexpr uint8_t kObjectFlagFrozen = 0x20;
  void SetObjectFlag(uint8_t uFlag, bool bOn) {
    SetObjectFlags(static_cast<uint8_t>(bOn ? (GetObjectFlags() | uFlag) : (GetObjectFlags() & ~uFlag)));
  }
  bool HasObjectFlag(uint8_t uFlag) const { return (GetObjectFlags() & uFlag) != 0; }

  XCore* m_pCore = nullptr;
  uint8_t m_Visible = 1;
};

// The top of a skeleton: a group with no fields of its own.
class XSkeletonRoot : public XGroup {
  XCTR_DECLARE_CONTAINER(XSkeletonRoot)
};

class XShape : public XNode {
  XCTR_DECLARE_CONTAINER(XShape)
 public:
  uint32_t m_Flags = 0;  // bits 1 and 2: the transparency class
  XContainer* m_pShader = nullptr;
  XContainer* m_pGeometry = nullptr;
  uint32_t m_SortKey = 0;
  QebArray* m_Parameters = nullptr;
};

// A new container of the class with one reference for the caller, or null
// when the class cannot make one.
template <class T>
T* XSNewContainer() {
  IXUnknown* p = T::c_class.CreateInstance();
  if (!p) return nullptr;
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}
