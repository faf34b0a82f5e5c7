// The cores, groups and nodes that choose what of a graph is visited
// (switch, child selector, traversal mask, level of detail, distance
// bands, platform selector, render-bin groups, container selector), the
// proxy placeholder, the reference to an object of another resource, the
// display lists and the two render-target shapes. Their stored data is
// here; how each is traversed belongs to the actions.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XNode.h"

class QebArray;

class XSwitch : public XCore {
  XCTR_DECLARE_CONTAINER(XSwitch)
 public:
  uint64_t m_ChildMask = 0;  // one bit per child
};

class XChildSelector : public XCore {
  XCTR_DECLARE_CONTAINER(XChildSelector)
 public:
  uint32_t m_SelectedChild = 0;
};

class XTraversalMask : public XCore {
  XCTR_DECLARE_CONTAINER(XTraversalMask)
 public:
  uint32_t m_Mask = 0x7FFFFFFF;
};

enum DetailMode : int32_t { kDetailModeDynamic = 0, kDetailModeStatic = 1, kDetailModeForced = 2 };

class XDetail : public XCore {
  XCTR_DECLARE_CONTAINER(XDetail)
 public:
  float m_Detail = 0.0f;  // the level of detail as a child position
  int32_t m_DetailMode = kDetailModeDynamic;
};

class XDetailSwitch : public XDetail {
  XCTR_DECLARE_CONTAINER(XDetailSwitch)
 public:
  XCoord3f m_Center;
  QebArray* m_Range = nullptr;  // upper distance limit of each child's band
};

class XBinSelector : public XGroup {
  XCTR_DECLARE_CONTAINER(XBinSelector)
 public:
  uint8_t m_OpaqueBin = 1;
  uint8_t m_TransparentBin = 2;
};

class XBinModifier : public XGroup {
  XCTR_DECLARE_CONTAINER(XBinModifier)
 public:
  int8_t m_OpaqueModifier = 0;
  int8_t m_TransparentModifier = 0;
};

// Platforms as bits (1 PC, 2 PS2, 4 Xbox, 8 PSP, 16 Xbox 360, 32 PS3) and 64
// for "all"; the children are visited only where the PC bit is set.
class XPlatformSelector : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XPlatformSelector)
 public:
  static constexpr int32_t kPlatformPC = 1;
  static constexpr int32_t kPlatformAll = 64;
  int32_t m_Platform = kPlatformAll;
};

// Selects one of a list of objects.
class XContainerSelector : public XContainer {
  XCTR_DECLARE_CONTAINER(XContainerSelector)
 public:
  uint32_t m_CurrentChoice = 0;
  QebArray* m_Choices = nullptr;
};

// A placeholder node handed to the scene's client.
class XProxy : public XNode {
  XCTR_DECLARE_CONTAINER(XProxy)
};

// An object of another resource, by name; the target it resolved to is
// kept in memory but never stored.
class XExternalReference : public XContainer {
  XCTR_DECLARE_CONTAINER(XExternalReference)
 public:
  // Writes the object with a null target, then restores the target.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;

  XString m_ResourceName;
  XContainer* m_pResolvedTarget = nullptr;
};

// The cull-and-sort action's output: uncounted pointers to the entries to
// draw, in drawing order (the action that built the list owns them).
class XDisplayList : public XContainer {
  XCTR_DECLARE_CONTAINER(XDisplayList)
 public:
  QebArray* m_Children = nullptr;
};

class XUnfilteredDisplayList : public XContainer {
  XCTR_DECLARE_CONTAINER(XUnfilteredDisplayList)
 public:
  QebArray* m_DisplayListStream = nullptr;  // 32-bit words
};

class XRenderCopy : public XShape {
  XCTR_DECLARE_CONTAINER(XRenderCopy)
 public:
  XContainer* m_pImage = nullptr;  // the image of the copy
};

class XRenderSetTarget : public XShape {
  XCTR_DECLARE_CONTAINER(XRenderSetTarget)
};
