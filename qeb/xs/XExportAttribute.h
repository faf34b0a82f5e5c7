// Exporter metadata (name/value attributes and the info node that lists
// them), the bloom, blur and focus-blur effect shapes, and the bases of
// particle effects, emitters and modules.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XQuat.h"
#include "qeb/xs/XNode.h"

class QebArray;

enum ExportAttributeType : int32_t {
  kExportAttributeNone = 0,
  kExportAttributeString = 1,
  kExportAttributeInt = 2,
  kExportAttributeFloat = 3,
  kExportAttribureBool = 4,
};

class XExportAttribute : public XContainer {
  XCTR_DECLARE_CONTAINER(XExportAttribute)
 public:
  XString m_AttributeName;
  XString m_QebObjectName;                         // the object the attribute belongs to
  int32_t m_AttributeType = kExportAttributeNone;  // set by whoever creates it
};

class XExportAttributeBool : public XExportAttribute {
  XCTR_DECLARE_CONTAINER(XExportAttributeBool)
 public:
  uint8_t m_BoolAttribute = 0;
};

class XExportAttributeFloat : public XExportAttribute {
  XCTR_DECLARE_CONTAINER(XExportAttributeFloat)
 public:
  float m_FloatAttribute = 0.0f;
};

class XExportAttributeInt : public XExportAttribute {
  XCTR_DECLARE_CONTAINER(XExportAttributeInt)
 public:
  int32_t m_IntAttribute = 0;
};

class XExportAttributeString : public XExportAttribute {
  XCTR_DECLARE_CONTAINER(XExportAttributeString)
 public:
  XString m_StringAttribute;
};

// Exporter metadata in bundles; bundle loading drops it.
class XQebInfoNode : public XContainer {
  XCTR_DECLARE_CONTAINER(XQebInfoNode)
 public:
  QebArray* m_Attributes = nullptr;
};

class XBloomShape : public XShape {
  XCTR_DECLARE_CONTAINER(XBloomShape)
};

class XBlurEffect : public XShape {
  XCTR_DECLARE_CONTAINER(XBlurEffect)
 public:
  XColor4ub m_BlendColour{255, 255, 255, 96};  // the 32-bit value 0x60FFFFFF
  uint32_t m_BlurSeparation = 1;
  XColor4ub m_FeedbackColour{255, 255, 255, 255};
};

class XFocusBlurShape : public XShape {
  XCTR_DECLARE_CONTAINER(XFocusBlurShape)
};

// A particle effect: its children are its emitters and particle shapes.
class XPfxEffectBase : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XPfxEffectBase)
 public:
  // Empty here; the particle library gives them their meaning.
  virtual void UpdateEffect(float fTime) { (void)fTime; }
  virtual uint32_t IsActive() { return 0; }

  XCoord3f m_EffectWsPosition;                       // run time only
  XQuat m_EffectWsRotation{0.0f, 0.0f, 0.0f, 1.0f};  // run time only
  XCoord3f m_EffectPosition;                         // relative to the parent
  XCoord3f m_EffectRotation;                         // angles about x, y and z
  uint8_t m_bEnabled = 1;                            // no field declares it
};

class XPfxEmitterBase : public XNode {
  XCTR_DECLARE_CONTAINER(XPfxEmitterBase)
 public:
  uint8_t m_Enabled = 1;
  QebArray* m_Children = nullptr;
  uint32_t m_PassTag = 0;  // four-character name of the render pass
};

class XPfxModuleBase : public XContainer {
  XCTR_DECLARE_CONTAINER(XPfxModuleBase)
 public:
  uint8_t m_Enabled = 1;
};
