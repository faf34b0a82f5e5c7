// A sprite set resource: a template group whose only child is a shape with
// a texture-font shader (cell coordinates and sizes) and a sprite-set
// geometry; instances (XSpriteSetInstance) copy the shape and fill their
// sprites freely. They come from the kind's pool, sized from
// "GRM.MaxSpriteSets".
#pragma once

#include <cstdint>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xrm/XSharedRenderStates.h"

class XShape;

inline constexpr GUID CLSID_XSpriteSetDescriptor = {
    0x28257394, 0xF08F, 0x43AA, {0xAB, 0x26, 0xD2, 0x53, 0xD6, 0x70, 0x7B, 0xCC}};

class XSpriteSetInstance;
extern template class XResourceKindPool<XSpriteSetInstance, kRDT_SpriteSet>;

class XSpriteSetDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XSpriteSetInstance, kRDT_SpriteSet> {
  QEB_DECLARE_CLASS(XSpriteSetDescriptor)
 public:
  static constexpr uint32_t kSpriteSetDescriptorVersion = 1;
  enum : uint16_t { kFlagZWrite = 0x01, kFlagDepthLessEqual = 0x02, kFlagAdditive = 0x10, kFlagRepeat = 0x80 };

  XSpriteSetDescriptor();
  ~XSpriteSetDescriptor() override;

  // The base fields, "SpriteSetDescVersion", "SpriteSetGroup",
  // "SpriteSetShape", "SceneIndex" (always -1), "Flags", "FramesAcross",
  // "FramesUp", "FrameWidth", "FrameHeight", "NumFrames". A shape object of
  // another class is reported and dropped.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Takes the other's frame size, frame count and flags, marks itself
  // loaded, takes its group's only child as the template shape and applies
  // the flags' render states (and repeat addressing for flag 0x80) to its
  // shader. E_FAIL (reported) when the group does not hold exactly one shape.
  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_SpriteSet; }
  const char* GetTypeName() const override { return "SpriteSet"; }
  HRESULT Load() override;
  HRESULT PostLoad() override;
  // Releases the shape and the group.
  HRESULT ReleaseData() override;
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;
  // The kind's pool comes from XResourceKindPool; asking for the size it
  // has already changes nothing here.
  static HRESULT SetMaxInstances(uint32_t uCount);

  // The render-state switches on the template shape's shader; E_FAIL
  // (reported) without a shape.
  HRESULT SetZWrite(bool bEnable);
  HRESULT SetDepthTest(bool bLessEqual);
  HRESULT SetAdditiveBlend(bool bAdditive);
  bool GetZWrite() const { return (m_Flags & kFlagZWrite) != 0; }
  bool GetDepthTest() const { return (m_Flags & kFlagDepthLessEqual) != 0; }
  bool GetAdditiveBlend() const { return (m_Flags & kFlagAdditive) != 0; }

  XShape* GetShape() const { return m_pShape; }
  IXSerializable* GetGroup() const { return m_pGroup; }
  void SetGroup(IXSerializable* pGroup);
  static const XSharedRenderStates& GetSharedStates() { return c_States; }

  uint16_t m_FramesAcross = 0;
  uint16_t m_FramesUp = 0;
  uint16_t m_FrameWidth = 0;
  uint16_t m_FrameHeight = 0;
  uint16_t m_NumFrames = 0;
  uint16_t m_Flags = 0;
  uint32_t m_uSpriteSetDescVersion = kSpriteSetDescriptorVersion;

 private:
  void SetShape(XShape* pShape);
  XContainer* ShapeShader() const;

  XShape* m_pShape = nullptr;            // one reference
  IXSerializable* m_pGroup = nullptr;    // one reference
  static inline XSharedRenderStates c_States;
};
