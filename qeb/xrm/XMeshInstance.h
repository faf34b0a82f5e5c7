// The instance of a mesh resource: a placed copy of the mesh's scene graph
// under the instance's root group. What the instance changes on its own
// (uniforms, transforms, lights, skins, joints, selector choices and, by
// the mesh flags, geometry, colours, textures and texture generation) is
// copied; the rest
// stays shared with the descriptor. It carries its own colour, child
// selectors and, with the lighting flag, a light scope of its own.
//
// Animation: skeletal clips play through an animation instance bound to
// the copied graph and a scheduler; the instance joins the update pass
// while a clip plays and leaves it when its clips have ended. A mesh whose
// flip-book library is complete plays paper clips through a paper-clip
// instance instead, one clip at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xrm/XGraphBasedInstance.h"

class IXAnimInstance;
class IXAnimScheduler;
class XAnimClipLibrary;
class XConstColorSet;
class XContainer;
class XDirectionalLight;
class XMeshDescriptor;
class XImage;
class XPaperClipInstance;
class XPaperClipLibrary;

class XMeshInstance : public XGraphBasedInstance {
 public:
  // State flag bits.
  enum StateFlags : uint16_t {
    kState_Built = 0x001,
    kState_Registered = 0x002,
    kState_Updatable = 0x004,
    kState_OwnColourSet = 0x008,
    kState_SkinControl = 0x010,
    kState_Lighting = 0x020,
    kState_AnimatedAlpha = 0x040,
    kState_AnimatedColour = 0x080,
    kState_AnimatedPlacement = 0x100,
  };
  // Mesh flag bits (the bundler's "Flags" of the descriptor).
  enum MeshFlags : uint16_t {
    kMeshFlag_OwnColourSet = 0x01,
    kMeshFlag_SkinControl = 0x02,
    kMeshFlag_Lighting = 0x08,
    kMeshFlag_FaceView = 0x10,
  };

  XMeshInstance();
  ~XMeshInstance() override;

  static constexpr int32_t GetStaticResourceType() { return kRDT_Mesh; }
  int32_t GetResourceType() const override { return GetStaticResourceType(); }
  const char* GetTypeName() const override { return "XMeshInstance"; }
  // Builds the root group "Instance-M-<id>" and the instance's copy of the
  // mesh's graph below it (under a lighting group with the lighting flag),
  // collects the selectors and joins the recorded layers.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                     bool bRealtime) override;
  // Adds the step to the time unless frozen, advances the scheduler and
  // poses the graph; leaves the update pass when every clip has ended.
  HRESULT Update(float fStep) override;
  uint8_t GetSectionId() const override;
  HRESULT FreeToPool() override;

  // -- Animation --------------------------------------------------------------------------------
  // Paper: library and paper-clip instance; skeletal: clip library,
  // animation instance and scheduler.
  bool IsAnimationReady() const;
  // 1 without a clip library; else makes the animation instance and the
  // scheduler and binds the instance to the animated node (the result of
  // the bind: E_FAIL when an attribute's node or field is missing).
  HRESULT SetupAnimation();
  // The clip's weight in the animation instance (0 for paper clips).
  float GetAnimationWeight(uint32_t uAnimIndex) const;
  // Poses the clip at a time with a weight (outside the scheduler), then
  // joins the update pass when updatable and not yet registered.
  HRESULT PlayAnimation(uint32_t uAnimIndex, float fTime, float fWeight);
  HRESULT PlayAnimation(const char* pszName, float fTime, float fWeight);
  HRESULT SetAnimationWeight(uint32_t uAnimIndex, float fWeight);
  HRESULT SetAnimationWeight(const char* pszName, float fWeight);
  // Schedules the clip at 1 / fTimeScale of its speed; the handle is the
  // scheduler's id (-1 and E_FAIL when refused). Joins the update pass and
  // applies the first pose at once.
  HRESULT ScheduleAnimation(uint32_t uAnimIndex, int32_t* piHandle, float fTimeScale, float fStartTime,
                            float fTransitionTime, bool bLoop, bool bManualWeight);
  HRESULT ScheduleAnimation(const char* pszName, int32_t* piHandle, float fTimeScale, float fStartTime,
                            float fTransitionTime, bool bLoop, bool bManualWeight);
  // -1 stops every clip, -2 every queued one.
  HRESULT StopAnimation(int32_t iHandle);
  bool IsAnimationFinished(int32_t iHandle) const;
  bool IsAnimationPlaying(int32_t iHandle) const;
  HRESULT SetAnimationLooping(int32_t iHandle, bool bLoop);
  HRESULT GetAnimationEndTime(int32_t iHandle, float* pfTime) const;
  // Every clip at time 0 with weight 0.
  HRESULT ResetAnimations();
  // Reports when the number of clips with a weight is outside the range.
  HRESULT CheckPlayingCount(uint32_t uMin, uint32_t uMax) const;
  // Writes the current pose into the graph and refreshes the children.
  HRESULT ApplyAnimation();
  // Flip-book meshes only (a skeletal one reports and answers -1 or E_FAIL).
  int32_t FindPaperClip(const char* pszName) const;
  HRESULT GetPaperNodeTransform(int32_t iNode, XMatrix43f* pOut) const;
  HRESULT SetPaperShader(XContainer* pShader);
  HRESULT SetPaperTexture(XImage* pTexture);
  // The flip-book's texture image (null, reported, on a skeletal instance).
  XImage* GetPaperTexture() const;
  XPaperClipInstance* GetPaperClipInstance() const { return m_pPaperClipInst; }
  // Bakes every skeletal clip, sampled at 30 frames a second, into one
  // paper clip of the flip-book library the paper conversion set up, then
  // marks the library complete. A library of 75 nodes or more is reported
  // and left as it is; clips without a usable length get one frame.
  void GeneratePaperClips();
  // The same for a mesh through an instance of its own that belongs to no
  // resource manager (how the content tools bake); true when the mesh's
  // library is complete afterwards.
  static bool GeneratePaperClipsOf(XMeshDescriptor* pMesh);
  // A replaced bundle's mesh: the graph of an instance of it, made outside
  // every pool, replaces the children of this instance's graph node, and
  // its clip library becomes this one's, bound again. E_FAIL (nothing
  // changed) when the new mesh gives no graph or this instance has none.
  HRESULT TakeGraphFrom(XMeshDescriptor* pNew);
  IXAnimInstance* GetAnimInstance() const { return m_pAnimInstance; }
  IXAnimScheduler* GetAnimScheduler() const { return m_pAnimScheduler; }
  // Found: the index and 0. Unknown: index 0 and E_FAIL. No library at
  // all: E_FAIL, index untouched.
  HRESULT FindAnimation(const char* pszName, uint32_t* puIndex) const;
  uint32_t GetAnimationCount() const;
  // The clip's name; empty, reported, past the clips.
  XString GetAnimationName(uint32_t uAnimIndex) const;
  // Seconds; 0 past the clips (paper) or reported past them (skeletal).
  float GetAnimationLength(uint32_t uAnimIndex) const;
  // "false" and 0 for an unknown name.
  float GetAnimationLength(const char* pszName) const;
  // Whether playing the clip poses the mesh the same at every time (its
  // library's answer). Flip-book clips and clips past the end: false.
  bool IsAnimationStill(uint32_t uAnimIndex) const;
  // Paper: the clip's frame count; skeletal: its length. 0 past the clips.
  float GetAnimationFrameCount(uint32_t uAnimIndex) const;
  // Bit 29 of the root group: the time stands still.
  HRESULT FreezeAnimation();
  HRESULT UnfreezeAnimation();
  bool IsFrozen() const;
  // Only while not registered for the update pass.
  void SetUpdatable(bool bUpdatable);
  float GetTime() const { return m_fTime; }
  bool UsesPaperClips() const { return m_bUsesPaperClips != 0; }
  uint16_t GetStateFlags() const { return m_uStateFlags; }
  bool GetSkinControl() const { return (m_uStateFlags & kState_SkinControl) != 0; }
  bool GetAnimatedAlpha() const { return (m_uStateFlags & kState_AnimatedAlpha) != 0; }
  bool GetAnimatedColor() const { return (m_uStateFlags & kState_AnimatedColour) != 0; }
  bool GetAnimatedPlacement() const { return (m_uStateFlags & kState_AnimatedPlacement) != 0; }

  // -- Selectors -------------------------------------------------------------------------------
  uint32_t GetSelectorCount() const { return static_cast<uint32_t>(m_Selectors.size()); }
  // Past the selectors: "uSelectorIndex < GetSelectorCount()", 0 / "" / null.
  uint32_t GetSelectorChildCount(uint32_t uSelectorIndex) const;
  const char* GetSelectorName(uint32_t uSelectorIndex) const;
  XGroup* SetSelectorChild(uint32_t uSelectorIndex, uint32_t uChild);
  // 0 with the selected child of the named selector node; E_FAIL (the
  // output untouched) for a null name, no such node or another node.
  HRESULT GetSelectedChild(const char* pszNodeName, int32_t* piChild);
  // The named node's world matrix; E_FAIL for a null or unknown name.
  HRESULT GetNodeWorldMatrix(const char* pszNodeName, XMatrix43f& rOut);

  // -- Colour and transform ----------------------------------------------------------------------
  // "m_pColorSet" without a colour set of its own (E_FAIL).
  HRESULT SetColour(float fRed, float fGreen, float fBlue, float fAlpha);
  XConstColorSet* GetColourSet() const { return m_pColorSet; }
  HRESULT SetRotationOrder(int32_t eOrder);
  XTransform* GetTransformForEdit();
  // Puts the named bitmap resource's texture map first in the texture
  // stages of every simple shader under the root ("m_bSkinControl" without
  // the mesh's skin flag). E_FAIL when the manager holds no such bitmap.
  HRESULT SetSkin(const char* pszBitmapName);
  // Sets the float of the uniform of that exact name in every shader
  // instance under the root; 0 (nothing found is not a failure).
  HRESULT SetShaderFloat(const char* pszUniformName, float fValue);

  // -- Lighting (the mesh's lighting flag; each asserts it) -------------------------------------
  HRESULT AddLight(XContainer* pLight);
  // The manager's directional light of that name, added as AddLight does;
  // the light, or null when the manager has none of that name.
  XDirectionalLight* AddLightByName(const char* pszName);
  HRESULT ClearLights();
  // This instance's lighting group takes the other's light scope.
  HRESULT ShareLights(XMeshInstance* pOther);
  // 0 with the lighting flag, else E_FAIL.
  HRESULT HasLighting() const;
  uint32_t GetLightCount() const;

  // The node that holds the copied graph.
  XInteriorNode* GetAnimatedNode() const;
  XGroup* GetRootGroup() const { return m_pRootGroup; }
  XGroup* GetLightingGroup() const { return m_pLightingGroup; }
  XMeshDescriptor* GetMeshDescriptor() const;

  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static uint32_t GetInitialisedCount() { return c_uInitialised; }

 protected:
  HRESULT OnFinalRelease() override;

 private:
  void ReleaseAll();
  // Hands each shader of a shape under the root group to f once.
  template <class F>
  void WalkShaders(F&& f) const;
  // Joins the update pass when updatable and not registered yet.
  HRESULT RegisterIfIdle();
  bool SkeletalReady(bool bReport) const;
  bool PaperReady() const;
  // Skeletal and the index names a clip (each reported when not).
  bool SkeletalClip(uint32_t uAnimIndex) const;
  void CollectSelectors(XContainer* pRoot);
  static uint32_t CloneDecision(XContainer* pObject, void* pData);

  std::vector<XGroup*> m_Selectors;    // counted
  XGroup* m_pLightingGroup = nullptr;  // counted
  uint16_t m_uStateFlags = 0;
  XConstColorSet* m_pColorSet = nullptr;           // counted
  XAnimClipLibrary* m_pClipLibrary = nullptr;      // counted
  IXAnimInstance* m_pAnimInstance = nullptr;       // counted
  IXAnimScheduler* m_pAnimScheduler = nullptr;     // counted
  XPaperClipInstance* m_pPaperClipInst = nullptr;  // counted
  float m_fTime = 0.0f;
  uint8_t m_bUsesPaperClips = 0;
  XPaperClipLibrary* m_pPaperClipLibrary = nullptr;  // counted
  // Made by GeneratePaperClipsOf, outside every pool: its last release
  // leaves it to its maker, never to the manager's pending frees.
  bool m_bStandalone = false;

  static inline uint32_t c_uConstructed = 0;
  static inline uint32_t c_uInitialised = 0;
};
