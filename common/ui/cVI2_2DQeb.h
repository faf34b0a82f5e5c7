// The engine-object item: an engine mesh shown in a front-end scene. It
// loads the mesh of its UI 3-D scene resource through the graphical
// resources, plays a default animation or a queue of named animations (set
// by data or by scene callbacks), draws the mesh from its camera position
// into a region of the primitive system's capture and shows that capture as
// a quad. With a parent item and a node name it draws nothing itself: its
// mesh hangs under that node of the parent's mesh, which carries it.
//
// Animation time comes from the 2-D system's clock (the UI's logical time);
// the mesh is posed at each draw. The time of a clip that poses the same at
// every time asks for no new capture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebPtr.h"

class XMeshInstance;
struct CXPrimitiveCaptureNode;

class cVI2_2DQeb : public cVI2_2DP {
 public:
  static constexpr float kNoClock = -999.0f;
  struct Animation {
    uint32_t uID = 0;  // low half index + 1 (0: "None"), high half the animation type
    std::string strName;
  };

  cVI2_2DQeb();
  ~cVI2_2DQeb() override;
  // Every live item hands back its capture and releases its engine object
  // (it loads it again at its next draw). The program calls it before the
  // render and resource managers shut down: the scenes go after them.
  static void ReleaseAllEngineObjects();
  cVI2_2DQeb(const cVI2_2DQeb&) = delete;
  cVI2_2DQeb& operator=(const cVI2_2DQeb&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_QEB; }
  void Reset() override;
  // Another id clears the animation ids and lets the object go (detached
  // from the object it hung in).
  void SetResID(uint32_t uResID) override;
  void Render() override;
  bool UsesVertexBuffer() const override { return true; }
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  void OnLoaded() override;
  // The data's resource, parent node name, looping and animation (which
  // replaces the queue), applied at the next draw.
  bool SetValueFromQuery(const cNDS_Query& query) override;
  void ReleaseCapture() override;

  // The timeline's PlayQebAni, StopQebAni and HasQebFinished.
  void SetQebTimeMarker(float fClock) override { m_fLastClock = fClock; }
  void SetQebAnimationID(XID id) override;
  void SetQebPlaybackTime(float fTime) override { m_fAnimationTime = fTime; }
  void SetQebLooping(bool bLoop) override { m_bDataLooping = bLoop; }
  bool HasQebAnimationFinished() const override { return HasAnimationFinished(); }

  // Appends a non-empty name to the queue.
  void AddAnimation(const char* pszName);
  // Never while looping; at once without a queued animation; otherwise
  // once the queued animation's time has reached its length.
  bool HasAnimationFinished() const;
  // The object of the resource (loaded when needed), or null with a
  // warning; the caller's reference.
  QebPtr<XMeshInstance> GetQebObject();
  void UpdateAnimation();
  void ApplyDataValues();
  void AttachToParent(const char* pszName);
  float AutoZ();
  bool CaptureRender();
  bool DrawEditorFrame();

  // What scene callbacks set directly before AddAnimation.
  void SetDataResourceID(uint32_t uID) { m_DataResID = uID; }
  void SetDataPending(bool b) { m_bDataPending = b; }
  void SetDataLooping(bool b) { m_bDataLooping = b; }
  void ClearAnimationQueue() {
    m_AnimationQueue.clear();
    m_QueueIndex = 0;
  }

  XMeshInstance* GetObject() const { return m_pObject.Get(); }
  const std::vector<Animation>& GetAnimations() const { return m_Animations; }
  const std::vector<std::string>& GetAnimationQueue() const { return m_AnimationQueue; }
  uint32_t GetQueueIndex() const { return m_QueueIndex; }
  uint32_t GetDataResourceID() const { return m_DataResID; }
  bool IsDataPending() const { return m_bDataPending; }
  bool IsDataLooping() const { return m_bDataLooping; }
  uint32_t GetPlayingID() const { return m_PlayingID; }
  uint32_t GetQueuedID() const { return m_QueuedID; }
  int32_t GetAnimationIndex() const { return m_AnimIndex; }
  float GetAnimationTime() const { return m_fAnimationTime; }
  float GetAnimationLength() const { return m_fAnimationLength; }
  bool IsAttached() const { return m_bAttached; }
  uint32_t GetDefaultAnimationID() const { return m_DefaultAnimationID; }
  const cVUZ_String& GetDefaultAnimName() const { return m_DefaultAnimName; }
  void SetDefaultAnimation(const char* pszName, bool bLooping) {
    m_DefaultAnimName = pszName;
    m_DefaultAnimationID = 0;
    m_bDefaultLooping = bLooping;
  }
  void SetParent(uint32_t uParentQEBID, const char* pszNodeName) {
    m_ParentQEBID = uParentQEBID;
    m_ParentNodeName = pszNodeName;
  }
  void SetCamera(float fX, float fY, float fZ, bool bAutoZ) {
    m_CameraPositionX = fX;
    m_CameraPositionY = fY;
    m_CameraPositionZ = fZ;
    m_bAutoZ = bAutoZ;
  }
  float GetCameraZ() const { return m_CameraPositionZ; }
  void SetCompositeMode(int32_t iMode) { m_CompositeMode = iMode; }
  void SetIgnoreAspectRatio(bool b) { m_bIgnoreAspectRatio = b ? 1 : 0; }
  CXPrimitiveCaptureNode* GetCaptureNode() const { return static_cast<CXPrimitiveCaptureNode*>(m_pCapture); }

 private:
  void BuildAnimationTable();
  void ReleaseObject();
  cVI2_2DQeb* GetParentItem() const;
  uint32_t QueuedIDOf(const std::string& strName) const;

  bool m_bAutoZ = true;
  bool m_bDataLooping = false;
  bool m_bDefaultLooping = false;
  bool m_bAttached = false;
  bool m_bDataPending = false;
  bool m_bAnimate = true;
  bool m_bCaptureBehind = false;  // the capture shows an older pose: frames went unseen
  bool m_bStillClip = false;      // the playing clip poses the same at every time
  bool m_bFirstPoseOwed = true;   // no capture since the playing clip started
  QebPtr<XMeshInstance> m_pObject;
  int32_t m_AnimIndex = 0;
  float m_fStep = 0.0f;
  float m_fLastClock = kNoClock;
  float m_fAnimationTime = 0.0f;
  uint32_t m_DefaultAnimationID = 0;
  uint32_t m_PlayingID = 0;
  float m_fAnimationLength = 0.0f;
  float m_CameraPositionX = 0.0f;
  float m_CameraPositionY = 0.0f;
  float m_CameraPositionZ = 0.0f;
  uint32_t m_QueuedID = 0;
  uint32_t m_ParentQEBID = 0;
  cVUZ_String m_ParentNodeName;
  uint32_t m_LoadedID = 0;
  uint32_t m_ReportedResID = 0;  // the resource whose failed load was reported
  uint32_t m_DataResID = 0;
  std::vector<std::string> m_AnimationQueue;
  uint32_t m_QueueIndex = 0;
  cVUZ_String m_DataParentNodeName;
  cVUZ_String m_DefaultAnimName;
  int32_t m_CompositeMode = 0;
  std::vector<Animation> m_Animations;
};
