// An engine object (a mesh resource loaded by file name) shown in the level
// and animated in answer to trigger messages: a response can play one
// animation, let the object fall under gravity or make it disappear when
// its animation ends. Foreground objects take the fade of the building they
// stand in; an object below the water is destroyed. A collidable one is
// filed apart by the runtime scene graph and counts as solid land.
//
// What plays is logical state (the current animation, its time, the end
// that destroys the object): it is decided from the mesh's descriptor, the
// same in a run that draws and in one that does not, and only shown on the
// mesh instance when there is one. A destroying response whose animation
// the mesh lacks destroys the object at once.
#pragma once

#include <map>
#include <string>

#include "common/worldsystem/WS_RSGNodeTrigger.h"

class XContainer;
class XMeshDescriptor;
class XResourceInstance;

// One response ("QebEventDef").
struct WS_QebEventDef {
  std::string m_QEBAnimationName;
  bool m_bDetachFromFatherNode = false;
  bool m_bUseComputedGravity = false;
  float m_fGravityMultiplier = 10.0f;
};

class WS_RSGNodeQEBObject : public WS_RSGNodeTrigger, public WS_IEventResponder {
 public:
  static constexpr uint32_t kUnsampledBuilding = 7;
  static constexpr uint32_t kNumFadeColours = 5;
  // Scalars SaveRuntimeState adds after the trigger's part.
  static constexpr uint32_t kRuntimeStateExtraBytes = 27;

  WS_RSGNodeQEBObject();
  ~WS_RSGNodeQEBObject() override;

  XIDBase* Clone() const override;
  WS_RSGNodeTrigger& Assign(const WS_RSGNodeTrigger& other) override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  void ResetRuntime() override;
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  // The editor's drawing: the trigger's rectangle; the first call builds
  // the instance (the editor never runs the runtime build), and an object
  // that could not be built is crossed out in red on its tier's layer.
  bool Render() override;
  void SetTier(int32_t iTier) override;
  void PrepareRuntime() override;
  bool OnRTMessage(const RT_Message& message) override;
  bool SaveRuntimeState(StreamWriter& writer) override;
  bool LoadRuntimeState(StreamReader& reader) override;

  void AddResponse(uint32_t uMessageHash) override { m_Actions.emplace(uMessageHash, WS_QebEventDef()); }
  void RemoveResponse(uint32_t uMessageHash) override { m_Actions.erase(uMessageHash); }
  bool HasResponse(uint32_t uMessageHash) const override { return m_Actions.count(uMessageHash) != 0; }

  // The event system's and the editor's animation operations.
  void PlayNamedAnimation(const char* pszName, bool bLoop);
  bool IsNamedAnimationFinished(const char* pszName) const;
  void StopCurrentAnimation();
  // The mesh's animations (none without its descriptor).
  uint32_t GetAnimationCount() const;
  std::string GetAnimationName(uint32_t uIndex) const;
  // The animation of that name in the mesh, -1 when none.
  int32_t FindAnimation(const std::string& strName) const;
  // Its length in seconds, from the descriptor; 0 for none.
  float GetAnimationLength(int32_t iAnim) const;
  int32_t GetCurrentAnimation() const { return m_iCurrentAnim; }
  int32_t GetIdleAnimationIndex() const { return m_iIdleAnim; }
  float GetAnimationTime() const { return m_fAnimTime; }
  bool IsLoopingAnimation() const { return m_bLoopAnim; }
  XResourceInstance* GetInstance() const { return m_pInstance; }

  // Takes the motion of a response (detach, gravity and its multiplier)
  // and restarts the fall.
  void ApplyResponseMotion(const WS_QebEventDef& response);
  void ReleaseInstance();

  // The render pass of a tier outside the editor modes.
  static const char* GetRuntimePassName(int32_t iTier);
  // An instance of the named mesh resource in the pass (one reference), or
  // null: no name, no manager, no such resource, or one that is not a mesh
  // (reported).
  static XResourceInstance* CreateMeshInstance(const std::string& strName, const char* pszPass);

  bool IsCollidable() const { return m_bCollidable; }
  void SetCollidable(bool bCollidable) { m_bCollidable = bCollidable; }
  const std::string& GetFilename() const { return m_Filename; }
  void SetFilename(const std::string& strName) { m_Filename = strName; }
  bool IsValidState() const { return m_bValidState; }
  bool IsVisible() const { return m_bIsVisible; }
  void SetVisible(bool bVisible) { m_bIsVisible = bVisible; }
  float GetFallDistance() const { return m_fFallDistance; }
  uint32_t GetBuildingIndex() const { return m_uBuildingIndex; }
  // The building fade colour handed to the object's shaders (r, g, b, a).
  const WS_Colour& GetFadeColour() const { return m_FadeColour; }
  // The instance's "BuildingfadeColor" uniforms the fade is written into:
  // that of the shader named after the base name, and those of the shaders
  // named with the base name and 0 to 4 (null where there is none).
  XContainer* GetFadeUniform() const { return m_pFadeUniform; }
  XContainer* GetFadeUniform(uint32_t uIndex) const {
    return uIndex < kNumFadeColours ? m_FadeUniforms[uIndex] : nullptr;
  }
  WS_QebEventDef& GetIdleAnimation() { return m_IdleAnimation; }
  const std::map<uint32_t, WS_QebEventDef>& GetActions() const { return m_Actions; }
  // The response to a message hash, or null.
  WS_QebEventDef* FindResponse(uint32_t uMessageHash) {
    const auto it = m_Actions.find(uMessageHash);
    return it == m_Actions.end() ? nullptr : &it->second;
  }
  void SetEnvironmentalInfluenceOnIdle(bool bOn) { m_bEnviromentalInfluenceOnIdle = bOn; }
  bool IsEnvironmentalInfluenceOnIdle() const { return m_bEnviromentalInfluenceOnIdle; }
  const XVector3f& GetQEBObjectScale() const { return m_QEBObjectScale; }
  // Also applied to the loaded object.
  void SetQEBObjectScale(const XVector3f& scale);
  // The position the instance is given (the world position, lowered by the
  // fall).
  XVector3f GetInstancePosition() const { return m_InstancePosition; }

 private:
  void CopyObject(const WS_RSGNodeQEBObject& source);
  void SetObjectDefaults();
  bool BuildInstance();
  // Finds the fade uniforms in the instance's shaders.
  void FindFadeUniforms();
  void ReleaseFadeUniforms();
  // Writes the fade colour into every fade uniform found.
  void ShowFadeColour();
  void ApplyTransform();
  // The mesh's descriptor, loaded, or null.
  const XMeshDescriptor* FindMeshDescriptor() const;
  // Plays the animation on the instance (nothing without one or for -1).
  void ShowAnimation(int32_t iAnim, float fTime, float fWeight);
  // Every animation of the instance at time 0 and weight 0.
  void RewindAnimations();
  void SetInstanceVisible(bool bVisible);
  void PlayIdle();
  float AbsoluteTime() const;

  std::string m_Filename;
  uint32_t m_uSpare = 0;
  WS_QebEventDef m_IdleAnimation;
  XVector3f m_QEBObjectScale{1.0f, 1.0f, 1.0f};
  std::map<uint32_t, WS_QebEventDef> m_Actions;
  XResourceInstance* m_pInstance = nullptr;
  XContainer* m_pFadeUniform = nullptr;  // each uniform holds one reference of ours
  XContainer* m_FadeUniforms[kNumFadeColours] = {};
  float m_fAnimTime = 0.0f;
  WS_Colour m_FadeColour;
  float m_RTGlobalAngle = 0.0f;
  bool m_bCollidable = false;
  float m_fLastAbsoluteTime = 0.0f;
  int32_t m_iCurrentAnim = -1;
  uint32_t m_uBuildingIndex = kUnsampledBuilding;
  int32_t m_iWindLeftAnim = 0;
  int32_t m_iWindRightAnim = 0;
  int32_t m_iPreviousAnim = -1;
  int32_t m_iIdleAnim = -1;
  bool m_bValidState = true;
  bool m_bInstanceBuilt = false;
  bool m_bEnviromentalInfluenceOnIdle = false;
  bool m_bDetachFromFatherNode = false;
  bool m_bUseComputedGravity = false;
  float m_fGravityMultiplier = 10.0f;
  float m_fFallDistance = 0.0f;
  float m_fFallTime = 0.0f;
  float m_fLastTime = 0.0f;
  bool m_bLoopAnim = false;
  bool m_bIsVisible = true;
  bool m_bIsVisibleOnLoad = true;
  bool m_bDestroyAfterAnim = false;
  bool m_bResetAnims = false;
  XVector3f m_InstancePosition;
};
