// A placed copy of a graphical resource: its own position, rotation, scale,
// visibility, render layers and child instances. Instances live in their
// kind's pool (XResourcePool) and are never allocated while the game runs;
// an instance is not a typed object and has no class record. Children and
// owner are plain pointers: the pool owns every instance.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XVector3.h"

class XBaseResourceDescriptor;

// Resource kinds; compared across the engine and the game.
enum XResourceDescriptorType : int32_t {
  kRDT_Bitmap = 0,
  kRDT_Mesh = 1,
  kRDT_Custom = 2,
  kRDT_SpriteSet = 3,
  kRDT_Text = 4,
  kRDT_Null = 5,
  kRDT_Count = 6,
};

inline constexpr uint32_t kSceneRefsMax = 10;

class IXResourceInstance : public IXUnknown {};

class XResourceInstance : public IXResourceInstance {
 public:
  // What children take from this instance's transform.
  enum InheritFlags : uint8_t { kInheritTranslation = 1, kInheritRotation = 2, kInheritScale = 4, kInheritAll = 7 };

  XResourceInstance();
  ~XResourceInstance() override;
  XResourceInstance(const XResourceInstance&) = delete;
  XResourceInstance& operator=(const XResourceInstance&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // The new count; "m_uRefs != 0x3fff" at 16,383.
  uint32_t AddRef() override;
  // The new count; at zero OnFinalRelease runs. "m_uRefs > 0" at zero.
  uint32_t Release() override;
  uint32_t GetRefCount() const { return m_uRefs; }
  bool IsUsed() const { return m_uRefs != 0; }

  HRESULT SetOwner(XResourceInstance* pOwner);
  XResourceInstance* GetOwner() const { return m_pOwner; }
  bool GetAttached() const { return m_pOwner != nullptr; }
  bool IsRealtime() const { return (m_uState & kStateRealtime) != 0; }

  virtual int32_t GetResourceType() const = 0;
  virtual const char* GetTypeName() const = 0;
  // Fills the layer list from the comma-separated names (null: none) and
  // the realtime bit. E_FAIL when a name is not a layer of the manager's
  // scene script (it is left out) or for a tenth layer.
  virtual HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames, bool bRealtime);
  // One step of the manager's update pass.
  virtual HRESULT Update(float fStep) = 0;
  virtual uint8_t GetSectionId() const = 0;

  HRESULT SetPoolIndex(uint16_t uIndex);
  uint16_t GetPoolIndex() const { return m_uPoolIndex; }
  XBaseResourceDescriptor* GetDescriptor() const { return m_pDescriptor; }
  void ReleaseDescriptor();
  // Gives the instance back through its descriptor's DestroyInstance, then
  // lets the descriptor go (held alive until the pool has it back).
  void ReturnToDescriptor();
  // Keeps the descriptor (one reference).
  void SetDescriptor(XBaseResourceDescriptor* pDescriptor);

  virtual HRESULT SetInheritFlags(uint8_t uFlags);
  uint8_t GetInheritFlags() const { return m_uInheritFlags; }
  virtual HRESULT SetPosition(const XVector3f& v, bool bForce);
  virtual HRESULT SetRotation(const XVector3f& v, bool bForce);
  virtual HRESULT SetScale(const XVector3f& v, bool bForce);
  virtual HRESULT SetVisible(bool bVisible);
  virtual HRESULT AttachChild(XResourceInstance* pChild, const char* pszNodeName);
  virtual HRESULT DetachChild(XResourceInstance* pChild);
  const XVector3f& GetPosition() const { return m_Position; }
  const XVector3f& GetRotation() const { return m_Rotation; }
  const XVector3f& GetScale() const { return m_Scale; }
  bool IsVisible() const { return (m_uState & kStateVisible) != 0; }
  // Null past the end ("uChildIndex < m_children.size()").
  XResourceInstance* GetChild(uint32_t uChildIndex) const;
  uint32_t GetNumChildren() const { return static_cast<uint32_t>(m_children.size()); }
  HRESULT GetWorldMatrix(XMatrix43f& rOut) const;
  HRESULT SetParentMatrix(const XMatrix43f& m);
  const XMatrix43f& GetParentMatrix() const { return m_ParentMatrix; }
  // The layer names joined with ",", in list order.
  const XString& GetLayerNames(XString& rOut) const;
  // The layer indices, ended by -1.
  const int32_t* GetLayers() const { return m_Layers; }

  // Gives the instance back to its pool (after the kind's own clean-up).
  virtual HRESULT FreeToPool() = 0;

  // The local matrix: rotation about X, then Y, then Z, rows scaled, the
  // position as translation.
  static XMatrix43f BuildLocalMatrix(const XVector3f& rotation, const XVector3f& scale, const XVector3f& position);

 protected:
  enum : uint8_t { kStateRealtime = 1, kStateVisible = 2 };

  virtual HRESULT OnFinalRelease();
  virtual HRESULT ApplyPosition(const XVector3f& v) = 0;
  virtual HRESULT ApplyRotation(const XVector3f& v) = 0;
  virtual HRESULT ApplyMatrix(const XMatrix43f& m) = 0;
  virtual HRESULT ApplyScale(const XVector3f& v) = 0;
  virtual HRESULT OnVisibilityChanged(bool bVisible) = 0;
  // The matrix handed to children that follow this instance directly, by
  // the inherit flags.
  XMatrix43f BuildChildMatrix(const XMatrix43f& world) const;

  void SetVisibleBit(bool bVisible);

  int32_t m_Layers[kSceneRefsMax];
  uint16_t m_uPoolIndex = 0;
  uint16_t m_uRefs = 0;  // 14 bits used
  uint8_t m_uState = 0;
  XVector3f m_Position{};
  XVector3f m_Rotation{};
  XVector3f m_Scale{1.0f, 1.0f, 1.0f};
  XResourceInstance* m_pOwner = nullptr;
  uint8_t m_uInheritFlags = kInheritAll;
  XMatrix43f m_ParentMatrix{};
  std::vector<XResourceInstance*> m_children;
  XBaseResourceDescriptor* m_pDescriptor = nullptr;

 private:
  HRESULT SetTransformPart(XVector3f& rField, const XVector3f& v, bool bForce,
                           HRESULT (XResourceInstance::*pfnApply)(const XVector3f&));
};
