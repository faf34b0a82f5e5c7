// BaseMesh: how a game object shows one engine mesh instance. Logic writes
// the wanted state (resource, layer, placement, colour, visibility, four
// animation channels) into a 464-byte logical block during the tick and
// raises dirty flags; the graphical update pushes the dirty parts to the
// instance once per frame. The block is saved, restored, compared and
// checksummed with the task tree's snapshot; the instance is rebuilt from it.
//
// The graphical update makes the instance through the graphical resource
// manager (any resource kind of that name) in the block's layer and pushes
// placement, scale, visibility and the animation channels to it: each
// playing channel poses its clip at the channel's time with full weight,
// stopped ones are posed with weight 0, and the mesh's idle clip ("Base")
// starts when the instance is made. A resource the loaded bundles do not
// hold is reported once by name and the creation stays pending.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/gui/NodeTransformElement.h"
#include "game/tasktree/BaseEntity.h"
#include "qeb/xbase/QebPtr.h"

class BaseParticleEffect;
class XAnimClipLibrary;
class XMeshInstance;
struct XMatrix43f;
class XUniform;
class XContainer;
class XImage;
class IXPaperClipInstance;
class XUniformVector4f;
class XResourceInstance;

inline constexpr GUID CLSID_BaseMesh = {
    0xDF43C783, 0x7E5C, 0x491C, {0x9C, 0x7C, 0xE4, 0x1B, 0x93, 0x96, 0xFF, 0xC1}};

enum BaseMeshDirty : uint32_t {
  kBaseMeshDirty_None = 0,
  kBaseMeshDirty_Create = 0x001,
  kBaseMeshDirty_Release = 0x002,
  kBaseMeshDirty_Position = 0x004,
  kBaseMeshDirty_Rotation = 0x008,
  kBaseMeshDirty_Scale = 0x010,
  kBaseMeshDirty_Colour = 0x020,
  kBaseMeshDirty_Visibility = 0x040,
  kBaseMeshDirty_ClearAnims = 0x080,
  kBaseMeshDirty_StopAll = 0x100,
};

// The logical block: its layout is a snapshot format (little-endian, texts
// zero-terminated). Padding keeps the 0xCD fill of the object's storage.
struct BaseMeshLd {
  static constexpr int32_t kChannels = 4;
  char m_OwnerName[40];
  char m_Resource[40];
  uint32_t m_StateFlags;  // bit 0 resource set, bit 1 layer set
  uint32_t m_ChannelOptions[kChannels];
  int32_t m_AnimId[kChannels];
  float m_Time[kChannels];
  float m_Speed[kChannels];
  float m_Length[kChannels];
  int32_t m_Mode[kChannels];
  int32_t m_Direction[kChannels];
  uint8_t m_Playing[kChannels];
  int32_t m_LoopCount[kChannels];
  float m_Position[3];
  float m_Rotation[3];
  float m_Scale[3];
  float m_Colour[4];
  uint8_t m_Visible;
  char m_Layer[64];
  float m_ShaderColour[4];
  char m_ShaderName[40];
  char m_ParamName[40];
  float m_ParamValue;  // 1.0e38: a colour binding instead of a float value
  float m_AnimPhase;
  float m_PositionOffset[3];
  float m_OffsetStart;
  float m_OffsetEnd;
  uint8_t m_UseOverride;
};
static_assert(sizeof(BaseMeshLd) == 464);
static_assert(offsetof(BaseMeshLd, m_Resource) == 40);
static_assert(offsetof(BaseMeshLd, m_StateFlags) == 80);
static_assert(offsetof(BaseMeshLd, m_ChannelOptions) == 84);
static_assert(offsetof(BaseMeshLd, m_AnimId) == 100);
static_assert(offsetof(BaseMeshLd, m_Time) == 116);
static_assert(offsetof(BaseMeshLd, m_Speed) == 132);
static_assert(offsetof(BaseMeshLd, m_Length) == 148);
static_assert(offsetof(BaseMeshLd, m_Mode) == 164);
static_assert(offsetof(BaseMeshLd, m_Direction) == 180);
static_assert(offsetof(BaseMeshLd, m_Playing) == 196);
static_assert(offsetof(BaseMeshLd, m_LoopCount) == 200);
static_assert(offsetof(BaseMeshLd, m_Position) == 216);
static_assert(offsetof(BaseMeshLd, m_Rotation) == 228);
static_assert(offsetof(BaseMeshLd, m_Scale) == 240);
static_assert(offsetof(BaseMeshLd, m_Colour) == 252);
static_assert(offsetof(BaseMeshLd, m_Visible) == 268);
static_assert(offsetof(BaseMeshLd, m_Layer) == 269);
static_assert(offsetof(BaseMeshLd, m_ShaderColour) == 336);
static_assert(offsetof(BaseMeshLd, m_ShaderName) == 352);
static_assert(offsetof(BaseMeshLd, m_ParamName) == 392);
static_assert(offsetof(BaseMeshLd, m_ParamValue) == 432);
static_assert(offsetof(BaseMeshLd, m_AnimPhase) == 436);
static_assert(offsetof(BaseMeshLd, m_PositionOffset) == 440);
static_assert(offsetof(BaseMeshLd, m_OffsetStart) == 452);
static_assert(offsetof(BaseMeshLd, m_OffsetEnd) == 456);
static_assert(offsetof(BaseMeshLd, m_UseOverride) == 460);

class BaseMesh : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseMesh, XEntityClass)

 public:
  static constexpr int32_t kInvalidAnimID = -1;
  static constexpr uint32_t kAnimStopQty = 8;
  static constexpr uint32_t kBlockSize = sizeof(BaseMeshLd);
  static constexpr float kColourBinding = 1.0e38f;

  BaseMesh();
  ~BaseMesh() override;

  // A hidden mesh made through the class record and added as the parent's
  // child; a program that has not registered the class (a unit test) gets
  // the same class made directly.
  static QebPtr<BaseMesh> CreateChild(TaskObject* pParent, const char* pszWhat);

  // Set-up and placement: logical data and dirty flags only.
  void SetResourceName(const char* pszName);
  void SetLayer(const char* pszName);
  void RecreateMeshInstance();
  void SetOwnerName(const char* pszName);
  void SetPosition(float x, float y) { SetPosition(x, y, 0.0f); }
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  void SetScale(float x, float y, float z);
  void SetColour(float r, float g, float b, float a);
  void SetVisible(bool bVisible);
  void SetOverridePosition(float x, float y, float z);
  void SetUseOverridePosition(bool bUse) { SetLogical(m_Ld.m_UseOverride, bUse ? 1 : 0); }
  const float (&GetOverridePosition() const)[3] { return m_OverridePosition; }
  // Ignored while an offset runs; the offset fades to nothing over the span.
  void SetPositionOffset(float x, float y, float fDurationSecs);
  void SetPreCreateMeshInstanceAndRetain() { m_bPreCreateMeshInstanceAndRetain = true; }
  void DisableLogicalData() {
    m_bHasLogicalData = false;
    MarkLogicalDataWritten();
  }
  void SetSuspendWhenHidden() { m_bSuspendWhenHidden = true; }
  // The clip library that the mesh resource's descriptor holds (not
  // counted); lengths and names come from it, never from an instance.
  void SetClipLibrary(XAnimClipLibrary* pLibrary) { m_pClipLibrary = pLibrary; }
  // Keeps the clip library of the resource's mesh descriptor (not held);
  // null when the resource is no loaded mesh or has no clips.
  XAnimClipLibrary* ResolveDescriptor();
  XAnimClipLibrary* GetClipLibrary() const { return m_pClipLibrary; }

  // Where a named locator of the mesh lies in the world: its rest transform
  // in the loaded resource placed by the block's position, rotation and
  // scale (logical: the same drawn or not). False and zero when unknown.
  bool GetLocatorPosition(const char* pszLocator, float afOut[3]) const;
  // Hangs another instance at a named locator of this mesh's instance (any
  // parent it had is left first); E_FAIL, asserted, when either instance is
  // missing or the locator is not there. With bCopyAnims the child then
  // takes this instance's animation state (CopyAnimations).
  HRESULT AttachMeshInstance(XResourceInstance* pChild, const char* pszLocator, bool bCopyAnims = false);
  HRESULT AttachBaseMesh(BaseMesh* pChild, const char* pszLocator, bool bCopyAnims);
  // The reverse: this mesh's instance hangs at the parent's locator and,
  // with bCopyAnims, takes the parent's animation state.
  HRESULT AttachToMeshInstance(XResourceInstance* pParent, const char* pszLocator, bool bCopyAnims);
  HRESULT AttachToBaseMesh(BaseMesh* pParent, const char* pszLocator, bool bCopyAnims);
  // Hands this mesh and the locator to the effect, which follows it.
  HRESULT AttachParticleEffect(BaseParticleEffect* pEffect, const char* pszLocator, bool bFlip);
  // Leaves the parent instance this mesh's instance hangs from, if any.
  void DetachMeshInstance();
  // The target takes the source's animation state (clock and every clip's
  // weight, offset and speed) when both play skeletal clips of libraries
  // of the same size; else E_FAIL.
  static HRESULT CopyAnimations(XResourceInstance* pFrom, XResourceInstance* pTo);
  // The transform of a named locator as the drawn instance has it (animated
  // pose): drawing only, never logic (logic has GetLocatorPosition). The
  // chain of groups down to the node is found again only when the name's
  // hash changes, the cache was invalidated or the instance is another.
  // False without an instance or such a locator.
  bool GetLocatorTransform(const char* pszLocator, XMatrix43f& rOut);
  // The particle effects' locator query (drawing side): where a mesh
  // entity's locator is as its instance is posed now, as a position and a
  // rotation (unit axis, then the angle in radians). False for an entity
  // that is no mesh, without an instance or without such a locator.
  static bool QueryEffectLocator(BaseEntity* pEntity, const char* pszLocator, float afPosition[3],
                                 float afAxisAngle[4]);
  // A transform's rotation as a unit axis and an angle in [0, pi] (its
  // scale left out); no turn gives the axis z and the angle 0.
  static void RotationAxisAngle(const XMatrix43f& m, float afAxisAngle[4]);
  void InvalidateLocator() { m_bLocatorStale = true; }
  // The hash the locator cache keys on: h = 5381, h = h * 33 ^ c over the
  // bytes taken unsigned.
  static uint32_t HashName(const char* pszName);
  // The instance's own translation (drawing only), else the logical
  // position.
  void GetWorldPosition(float afOut[3]) const;
  struct ResourceInfo {
    const char* pszResource;
    bool bHasInstance;
    bool bPreCreateAndRetain;
  };
  // Shader parameters of the live instance's shaders, found by shader and
  // parameter name. The names and value are recorded in the block whether
  // or not an instance exists (logic may call these; the block must not
  // depend on drawing), and a restore applies them to the instance again.
  void SetShaderFloat(const char* pszShader, const char* pszParameter, float fValue);
  // Keeps the colour parameter for SetShaderColour; records the value
  // kColourBinding in place of a float.
  void BindShaderColour(const char* pszShader, const char* pszParameter);
  // Red, green and blue clamped to 0..1 (alpha as given).
  void SetShaderColour(float r, float g, float b, float a);
  // A shader constant of the instance found by name (a uniform or a
  // constant buffer's entry anywhere in its graph) takes the whole number;
  // the search runs again only when the name's hash differs from the last
  // one's (a new instance searches afresh). Nothing without an instance.
  void SetShaderConstant(const char* pszName, int32_t iValue);
  // Every platform shader instance of the instance's graph gets a polygon
  // offset of these units (constant) and factor (slope): its own one
  // changed, or a new one added to its states.
  void SetPolygonOffset(float fUnits, float fFactor);
  // A flip-book's shader draws both faces (a culling state with mode off).
  void DisableFaceCulling();
  // Flip-book meshes, through the instance's paper-clip instance (nothing,
  // -1, false or E_FAIL without one). A node or modifier out of range is
  // refused here, before the instance is reached.
  bool HasPaperClip() const;
  int32_t FindPaperNode(const char* pszName) const;
  bool GetPaperNodeTransform(int32_t iNode, XMatrix43f& rOut) const;
  bool GetPaperNodeTransform(const char* pszNode, XMatrix43f& rOut) const;
  HRESULT SetPaperNodeModifier(int32_t iNode, uint32_t uModifier, float fX, float fY, float fAngle, uint32_t uColour);
  HRESULT SetPaperNodeModifier(const char* pszNode, uint32_t uModifier, float fX, float fY, float fAngle,
                               uint32_t uColour);
  void ClearPaperNodeModifiers();
  HRESULT SetPaperShader(XContainer* pShader);
  HRESULT SetPaperTexture(XImage* pTexture);
  ResourceInfo GetResourceInfo() const { return {m_Ld.m_Resource, m_pInstance != nullptr, m_bPreCreateMeshInstanceAndRetain}; }
  // Display position at a logical time: the override, else the position
  // plus the fading offset, else the position.
  void GetDisplayPosition(float fNow, float afOut[3]) const;
  bool IsVisible() const { return m_Ld.m_Visible != 0; }
  bool HasMeshInstance() const { return m_pInstance != nullptr; }
  // The engine instance (no reference added), or null.
  XResourceInstance* GetInstance() const { return m_pInstance; }

  // Animation channels (an animation is its index in the clip library).
  int32_t FindDescriptorAnimation(const char* pszName) const;
  void PlayAnimation(int32_t iAnimId, float fSpeed, bool bLoop, bool bOption, float fStartTime, int32_t iMode,
                     int32_t iDirection);
  int32_t PlayAnimationByName(const char* pszName, float fSpeed, bool bLoop, bool bOption, float fStartTime,
                              int32_t iMode, int32_t iDirection);
  int32_t RestartAnimation(int32_t iAnimId);
  void StopAnimation(int32_t iAnimId);
  void StopAnimationByName(const char* pszName);
  void ClearAnimation(bool bPlayIdle, int32_t iAnimId);
  // The clip's index by name: through the instance when there is one, else
  // the mesh descriptor; -1 when unknown.
  int32_t GetAnimID(const char* pszName) const;
  // Straight to the instance's PlayAnimation (nothing without one).
  void PlayInstanceAnimation(int32_t iAnimId, float fTime, float fWeight);
  int32_t GetIdleAnimation() const { return m_IdleAnim; }
  void ForgetAnimation(int32_t iAnimId);
  void ResetAnimations();
  void SetAnimationTime(float fTime, bool bPause, int32_t iAnimId);
  void SetAnimationSpeed(float fSpeed, int32_t iAnimId);
  void SetAnimationMode(int32_t iAnimId, int32_t iMode);
  void SetAnimationDirection(int32_t iAnimId, int32_t iDirection);
  void SetAnimationPhase(float fRadians);
  bool IsAnimationPlaying(int32_t iAnimId) const;
  bool IsAnimationLooping(int32_t iAnimId) const;
  bool IsAnyAnimationPlaying() const;
  bool HasAnimations() const;
  float GetAnimationTime(int32_t iAnimId) const;
  int32_t GetAnimationLoopCount(int32_t iAnimId) const;
  int32_t GetChannelAnimID(int32_t iAnimId) const;
  float GetAnimationTimeRemaining(int32_t iAnimId) const;
  // Without an instance: 10.0 (0 for -1). Logic must use the descriptor's.
  float GetInstanceAnimationLength(int32_t iAnimId) const;
  float GetDescriptorAnimationLength(int32_t iAnimId) const;
  float GetDescriptorAnimationLength(const char* pszName) const;
  // The channel step at 1/60 s; without advancing only mode 4 and the end
  // handling run.
  void UpdateChannels(bool bAdvance);

  const BaseMeshLd& GetLogicalData() const { return m_Ld; }
  uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
  uint32_t GetStopListCount() const { return m_AnimsToStopCount; }
  const int32_t* GetStopList() const { return m_AnimsToStop; }
  // True when a block from outside may be used: ids -1 or below the clip
  // count, modes 0-4, directions 0-1, texts terminated.
  bool IsBlockValid(const BaseMeshLd& ld) const;

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override {}
  void ReleaseGraphics() override;
  void Suspend() override;
  bool IsReadyToSuspend() override;
  bool HasLogicalData() override { return m_bHasLogicalData; }
  void PreRestoreSnapshot() override {}
  void PostRestoreSnapshot() override;
  // A mesh never put in play (a pool's spare) waits as it was set up: its
  // per-tick checksum hash is kept until it is.
  bool KeepsDataWhileResting() const override { return !HasBeenInPlay(); }
  // Every write of the block is one of this class's functions, and each
  // marks it (an owner setting the same placement again leaves no mark).
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  int32_t FindChannel(int32_t iAnimId) const;
  void ClearChannel(int32_t iChannel);
  // One playing channel's step; it leaves marking the block to its caller.
  void AdvanceChannel(int32_t i, bool bAdvance);
  void AddToStopList(int32_t iAnimId);
  void ReleaseInstance();
  // Makes the instance; false (reported once per resource) when the
  // manager cannot.
  bool CreateInstance();
  void PushPlacement(uint32_t uFlags);
  // The instance as a mesh instance ready to play skeletal clips, or null.
  XMeshInstance* AnimatedInstance() const;
  // Stop-all, clear, the stop list and the playing channels.
  void PushAnimations(uint32_t uFlags);
  void PlayIdleAnimation();
  // The uniform of that name in the named shader of the instance's graph,
  // or null (no reference added).
  XUniform* FindShaderParameter(const char* pszShader, const char* pszParameter) const;
  IXPaperClipInstance* PaperClip() const;
  static HRESULT HangInstance(XResourceInstance* pParent, XResourceInstance* pChild, const char* pszLocator,
                              bool bCopyAnims);
  void RecordShaderParameter(const char* pszShader, const char* pszParameter, float fValue);
  void DropShaderConstant();
  void ApplyShaderParameter();

  uint32_t m_DirtyFlags = kBaseMeshDirty_None;
  BaseMeshLd m_Ld;
  float m_OverridePosition[3] = {0.0f, 0.0f, 0.0f};
  XAnimClipLibrary* m_pClipLibrary = nullptr;
  int32_t m_AnimsToStop[kAnimStopQty] = {};
  uint32_t m_AnimsToStopCount = 0;
  int32_t m_IdleAnim = -1;
  bool m_bReadyToSuspend = true;
  bool m_bSuspendWhenHidden = false;
  bool m_bLocatorStale = false;
  // The locator cache: the chain of groups of the last locator found, and
  // the hash of a name last looked for in vain (not searched again).
  NodeTransformElement m_Locator;
  uint32_t m_MissingLocatorHash = NodeTransformElement::kNoHash;
  bool m_bHasLogicalData = true;
  bool m_bPreCreateMeshInstanceAndRetain = false;
  char m_InstanceResource[40] = {};
  XResourceInstance* m_pInstance = nullptr;  // one reference
  XUniformVector4f* m_pColourParam = nullptr;  // one reference
  // The shader-constant cache: the last constant found and its name's hash.
  XUniform* m_pShaderConstant = nullptr;  // one reference
  uint32_t m_ShaderConstantHash = 0;
  // The block as it was last hashed, and its hash: most meshes stand still
  // from tick to tick, and comparing the block costs a small part of hashing
  // it again. Not logical data: it only ever answers what the hash would.
  BaseMeshLd m_HashedLd;
  uint32_t m_HashedSum = 0;
  bool m_bHashKept = false;
};
