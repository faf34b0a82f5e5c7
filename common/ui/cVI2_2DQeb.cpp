/*
 * Keeps three things in step for each item: the mesh loaded for a resource id, the clip it plays
 * and the capture the quad shows. Data setters only store values; Render applies them, then either
 * poses a mesh carried by a parent or captures the mesh and draws the result. GetQebObject loads
 * on demand, and UpdateAnimation advances the clip by the system clock and sets the appearance
 * mark when the pose changes. CaptureRender relies on that mark to tell whether its last capture
 * still serves, so it must update before it tests. All items register in one shared list, through
 * which their engine objects can be released together.
 */
#include "common/ui/cVI2_2DQeb.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DQebDetail {

using cVI2_JsonRead::Member;

// Ids are built by putting a clip's index + 1 in the low half, so clip 2 is kAnimationType | 3.
// The bare value, with a low half of 0, stands for no clip.
constexpr uint32_t kAnimationType = static_cast<uint32_t>(VI2UI_TYPE_QEB_ANIMATION) << 16;
constexpr const char* kNone = "None";

// The test for an id that names something: both 0 and the bare kAnimationType of "None" fail it.
// Code that subtracts 1 from the low half needs this test first, or the index wraps.
bool BothHalves(uint32_t uID) { return (uID >> 16) != 0 && (uID & 0xFFFFu) != 0; }

// Null when there is no render manager, so callers test the result before they draw or capture.
XPrimitiveSystem* Primitives() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return pRender ? &pRender->GetPrimitiveSystem() : nullptr;
}

// Without a render manager the frame counts as seen, so CaptureRender does not put its capture off
// on that account.
bool FrameIsSeen() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return !pRender || pRender->IsFrameSeen();
}

// The game flag hook given false for a load, and its previous value back
// after, whatever the load gave.
class FlagHookDown {
 public:
  // With no system or no hook installed, m_pfnHook stays null and both the lowering and the
  // restoring are skipped.
  FlagHookDown() {
    cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
    m_pfnHook = pSystem ? pSystem->GetFlagHook() : nullptr;
    if (m_pfnHook) m_iPrevious = m_pfnHook(0);
  }
  ~FlagHookDown() {
    // Runs on every way out of the enclosing block, so the early returns after a failed load in
    // GetQebObject restore the flag too.
    if (m_pfnHook) m_pfnHook(m_iPrevious);
  }
  FlagHookDown(const FlagHookDown&) = delete;
  FlagHookDown& operator=(const FlagHookDown&) = delete;

 private:
  cVI2_2DSystem::FlagHook m_pfnHook = nullptr;
  int32_t m_iPrevious = 0;
};

// Only a JSON bool is taken. With any other type rb keeps its present value, so a default set
// beforehand survives.
void ReadBool(const Json::Value& block, const char* pszKey, bool& rb) {
  const Json::Value& v = Member(block, pszKey);
  if (v.isBool()) rb = v.asBool();
}

void ReadFloat(const Json::Value& block, const char* pszKey, float& rf) {
  const Json::Value& v = Member(block, pszKey);
  if (v.isNumeric()) rf = v.asFloat();
}

// Leaves str alone unless the value is a string, as ReadBool does for its own type.
void ReadQebText(const Json::Value& block, const char* pszKey, cVUZ_String& str) {
  const Json::Value& v = Member(block, pszKey);
  if (v.isString()) str = v.asCString();
}

// The live items (main thread only).
std::vector<cVI2_2DQeb*>& LiveItems() {
  // Built at the first call, which the first item's constructor makes, so the list exists before
  // any item needs it.
  static std::vector<cVI2_2DQeb*> items;
  return items;
}

}  // namespace cVI2_2DQebDetail

using namespace cVI2_2DQebDetail;

cVI2_2DQeb::cVI2_2DQeb() {
  LiveItems().push_back(this);
  cVI2_2DQeb::Reset();
}

cVI2_2DQeb::~cVI2_2DQeb() {
  std::vector<cVI2_2DQeb*>& items = LiveItems();
  // The pointer must leave the list before the item dies: ReleaseAllEngineObjects walks the list
  // and calls into each entry.
  items.erase(std::remove(items.begin(), items.end(), this), items.end());
  cVI2_2DQeb::Reset();
  m_AnimationQueue.clear();
  ReleaseObject();
}

void cVI2_2DQeb::ReleaseAllEngineObjects() {
  for (cVI2_2DQeb* pItem : LiveItems()) {
    pItem->ReleaseCapture();
    pItem->ReleaseObject();
    pItem->m_Animations.clear();
    // With the ids and the attached flag cleared, the next update treats the mesh as new: it is
    // loaded, attached and its clip started again. The queue and the queued id stay, so the item
    // resumes the clip it was on, from its start.
    pItem->m_LoadedID = 0;
    pItem->m_PlayingID = 0;
    pItem->m_bAttached = false;
  }
}

void cVI2_2DQeb::ReleaseObject() {
  // Dropping the item's own reference does not take the mesh out of a parent's graph, so it is
  // detached first.
  if (m_pObject && m_pObject->GetOwner()) m_pObject->GetOwner()->DetachChild(m_pObject.Get());
  m_pObject.Release();
}

// Copies the settings and the queue but no playback state, so the copy loads its own mesh and
// starts at the first queued name. The constructor has already put the copy in the live list; the
// caller owns it.
XIDBase* cVI2_2DQeb::Clone() const {
  auto* pItem = new cVI2_2DQeb();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->m_bAutoZ = m_bAutoZ;
  pItem->m_DefaultAnimationID = m_DefaultAnimationID;
  pItem->m_fAnimationLength = m_fAnimationLength;
  pItem->m_CameraPositionX = m_CameraPositionX;
  pItem->m_CameraPositionY = m_CameraPositionY;
  pItem->m_CameraPositionZ = m_CameraPositionZ;
  pItem->m_ParentQEBID = m_ParentQEBID;
  pItem->m_ParentNodeName = m_ParentNodeName;
  pItem->m_bDefaultLooping = m_bDefaultLooping;
  pItem->m_CompositeMode = m_CompositeMode;
  pItem->m_DefaultAnimName = m_DefaultAnimName;
  for (const std::string& strName : m_AnimationQueue)
    if (!strName.empty()) pItem->m_AnimationQueue.push_back(strName);
  pItem->m_QueueIndex = 0;
  // Everything about a loaded object is the copy's own to make.
  pItem->m_PlayingID = 0;
  pItem->m_fLastClock = kNoClock;
  pItem->m_fAnimationTime = 0.0f;
  pItem->m_fStep = 0.0f;
  // Set to null directly, not through ReleaseCapture, which would draw whatever node the field
  // holds.
  pItem->m_pCapture = nullptr;
  pItem->m_QueuedID = 0;
  pItem->m_bAttached = false;
  pItem->m_LoadedID = 0;
  pItem->m_DataResID = 0;
  pItem->m_DataParentNodeName.Empty();
  pItem->m_bDataPending = false;
  pItem->m_bAnimate = true;
  pItem->m_bStillClip = false;
  pItem->m_bFirstPoseOwed = true;
  return pItem;
}

void cVI2_2DQeb::Reset() {
  // The instance goes first, before the block further down may unload the resource it was made
  // from.
  ReleaseObject();
  m_AnimIndex = 0;
  m_fStep = 0.0f;
  m_fAnimationTime = 0.0f;
  m_fLastClock = kNoClock;
  m_bAutoZ = true;
  m_bDataLooping = false;
  m_DefaultAnimationID = 0;
  m_PlayingID = 0;
  m_QueuedID = 0;
  m_fAnimationLength = 0.0f;
  m_CameraPositionX = m_CameraPositionY = m_CameraPositionZ = 0.0f;
  m_ParentQEBID = 0;
  m_ParentNodeName.Empty();
  m_DataParentNodeName.Empty();
  m_bAttached = false;
  m_LoadedID = 0;
  m_ReportedResID = 0;
  m_DataResID = 0;
  m_bDataPending = false;
  m_AnimationQueue.clear();
  m_QueueIndex = 0;
  m_bDefaultLooping = false;
  m_CompositeMode = 0;
  m_bAnimate = true;
  m_bStillClip = false;
  m_bFirstPoseOwed = true;
  m_Animations.clear();
  // A mesh registered for this item alone (no prepared instance) goes with it.
  const XID id = XID::FromU32(m_ResID);
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pResource = id.IsValid() && pResources ? pResources->GetResource(id) : nullptr;
  if (pResource && !(pResource->GetType() == cRM_System::kTypeScene &&
                     static_cast<cRM_Scene*>(pResource)->GetContent() != nullptr)) {
    if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
      // The title is derived just as in GetQebObject, so it matches the name the mesh was
      // registered under. The lookup keeps UnloadResource from being called for a mesh that was
      // never loaded.
      cVUZ_String strTitle(pResource->GetFileName().c_str());
      strTitle.NormaliseSlashes();
      strTitle.ExtractFileTitle();
      if (pGrm->FindResourceRecord(strTitle.c_str())) pGrm->UnloadResource(strTitle.c_str());
    }
  }
  cVI2_2DP::Reset();
}

// The capture is given back by drawing it, which is done only while the primitive system has a
// layer. Otherwise the pointer is simply dropped.
void cVI2_2DQeb::ReleaseCapture() {
  if (m_pCapture) {
    XPrimitiveSystem* pPrims = Primitives();
    if (pPrims && pPrims->GetLayerAmount() > 0) pPrims->DrawCapture(GetCaptureNode());
  }
  m_pCapture = nullptr;
}

void cVI2_2DQeb::SetResID(uint32_t uResID) {
  // Setting the same id again must not disturb a running clip, and ApplyDataValues does so
  // whenever data repeats the resource.
  if (uResID == m_ResID) return;
  m_ResID = uResID;
  // The default clip's id belongs to the old mesh's numbering. m_DefaultAnimName is kept, and
  // GetQebObject finds the id again from it in the new mesh.
  m_DefaultAnimationID = 0;
  m_PlayingID = 0;
  m_QueuedID = 0;
  ReleaseObject();
}

// Only records the request. UpdateAnimation compares it with m_PlayingID and starts the clip; an
// id with an empty half falls back to the default animation.
void cVI2_2DQeb::SetQebAnimationID(XID id) {
  m_QueuedID = id.ToU32();
  MarkDirty(kDirtyAppearance);
}

void cVI2_2DQeb::OnLoaded() {
  // A playing id of 0 differs from any real clip, so the next update starts the wanted clip from
  // time 0.
  m_PlayingID = 0;
  m_fLastClock = kNoClock;
}

// Stores the values only; ApplyDataValues acts on them at the next Render. An empty animation name
// leaves the present queue as it is.
bool cVI2_2DQeb::SetValueFromQuery(const cNDS_Query& query) {
  m_bDataPending = true;
  // The field's object (its resource id), the node of another item's object
  // it hangs under, its looping and the animation it plays.
  m_DataResID = static_cast<uint32_t>(query.m_TextureParam);
  m_DataParentNodeName = query.m_TextureName2;
  m_bDataLooping = query.m_bTextureFlag;
  if (query.m_TextureName.IsNotEmpty()) {
    ClearAnimationQueue();
    AddAnimation(query.m_TextureName.c_str());
  }
  return true;
}

void cVI2_2DQeb::AddAnimation(const char* pszName) {
  if (pszName && *pszName) m_AnimationQueue.emplace_back(pszName);
}

bool cVI2_2DQeb::HasAnimationFinished() const {
  if (m_bDataLooping) return false;
  if (!BothHalves(m_QueuedID)) return true;
  // A queued clip whose mesh is not loaded has not played yet, so it is not finished.
  if (!m_pObject) return false;
  // The low half less 1 is the clip index. UpdateAnimation clamps the time to the length, so a
  // held clip of length 1.5 sits at exactly 1.5 and passes.
  return m_pObject->GetAnimationLength((m_QueuedID & 0xFFFFu) - 1u) <= m_fAnimationTime;
}

void cVI2_2DQeb::BuildAnimationTable() {
  m_Animations.clear();
  // Entry 0 is "None"; clip i follows as entry i + 1, the same number as the low half of its id.
  m_Animations.push_back({kAnimationType, kNone});
  const uint32_t uCount = m_pObject ? m_pObject->GetAnimationCount() : 0u;
  // The last index taken is 0xFFFD, numbered 0xFFFE, so the number cannot spill into the type in
  // the high half.
  for (uint32_t i = 0; i < uCount && i < 0xFFFEu; ++i)
    m_Animations.push_back({kAnimationType | (i + 1u), m_pObject->GetAnimationName(i).c_str()});
}

QebPtr<XMeshInstance> cVI2_2DQeb::GetQebObject() {
  // The object is reused only while it belongs to the current resource id; everything below is the
  // load path.
  if (m_pObject && m_LoadedID == m_ResID) return m_pObject;
  const XID id = XID::FromU32(m_ResID);
  if (!BothHalves(m_ResID)) return nullptr;
  // Tried again at each draw, reported once for each resource.
  const bool bReport = m_ReportedResID != m_ResID;
  // Stored after bReport is worked out, so the first failure warns and repeats stay silent. A
  // successful load sets it back to 0, and a later failure of the same resource is reported again.
  m_ReportedResID = m_ResID;
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pResource = pResources ? pResources->GetResource(id) : nullptr;
  if (!pResource) {
    if (bReport) VUZ_Warning("Problem Loading QEB Resource Type[%s] Index[%d]", id.GetTypeName(),
                static_cast<int>(id.GetIndex()));
    return nullptr;
  }
  QebPtr<XResourceInstance> pInstance;
  // Only a scene resource can bring an instance of its own. Without one, the mesh is created by
  // name from the file the resource points to.
  IXUnknown* pPrepared =
      pResource->GetType() == cRM_System::kTypeScene ? static_cast<cRM_Scene*>(pResource)->GetContent() : nullptr;
  cVUZ_String strPath(pResource->GetFileName().c_str());
  strPath.NormaliseSlashes();
  cVUZ_String strName(strPath);
  strName.ExtractFileTitle();
  strPath.RemoveFileName();
  // "a/b" becomes "a/b/", ready for a name to follow. An empty path stays empty, since a lone
  // slash would mean the root.
  if (strPath.IsNotEmpty() && strPath.GetLast() != '/') strPath += "/";
  if (pPrepared) {
    // Neither cast is checked at run time: a scene resource's content has to be a resource
    // instance.
    pInstance = static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(pPrepared));
  } else {
    XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
    if (!pGrm) {
      if (bReport)
        VUZ_Warning("Problem Creating Resource --> ResourcePath[%s] --> ResourceName[%s]: no graphical resources",
                    strPath.c_str(), strName.c_str());
      return nullptr;
    }
    XResourceInstance* pMade = nullptr;
    // A mesh that is already registered is created without touching its file. Only when this fails
    // is the file loaded and the creation tried a second time.
    if (FAILED(pGrm->CreateInstance(strName.c_str(), pMade, XPrimitiveSystem::kCaptureLayer3DName, false))) {
      // Not registered yet: its file is loaded with the game flag down. A
      // file that is not there is this item's to report (below), not a
      // damaged install.
      FlagHookDown held;
      QebQuietFileFailures(true);
      const HRESULT hrLoad = pGrm->LoadResource(strPath.c_str(), strName.c_str());
      // Restored before the result is tested, so the failure return cannot leave file failures
      // quiet for the rest of the program.
      QebQuietFileFailures(false);
      if (FAILED(hrLoad)) {
        if (bReport) VUZ_Warning("Problem Adding Resource --> ResourcePath[%s] --> ResourceName[%s]", strPath.c_str(),
                    strName.c_str());
        return nullptr;
      }
      pMade = nullptr;
      if (FAILED(pGrm->CreateInstance(strName.c_str(), pMade, XPrimitiveSystem::kCaptureLayer3DName, false))) {
        if (bReport) VUZ_Warning("Problem Creating Resource --> ResourcePath[%s] --> ResourceName[%s]", strPath.c_str(),
                    strName.c_str());
        return nullptr;
      }
    }
    pInstance.Attach(pMade);
  }
  // This check is what permits the unchecked cast to XMeshInstance below.
  if (!pInstance || pInstance->GetResourceType() != XMeshInstance::GetStaticResourceType()) {
    if (pInstance)
      QEB_ASSERT(0 && "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
    if (bReport)
      VUZ_Warning("Problem Creating Mesh from Resource --> ResourcePath[%s] --> ResourceName[%s]", strPath.c_str(),
                  strName.c_str());
    return nullptr;
  }
  // The old object is let go only now that its replacement is known to be a mesh.
  ReleaseObject();
  m_pObject = static_cast<XMeshInstance*>(pInstance.Get());
  // A new instance is made visible; in the capture layer it is shown for
  // its own capture draws only (else the capture pass draws it over the
  // surface, onto the other items' captures, until its first capture).
  XPrimitiveSystem::ShowCaptureObject(m_pObject.Get(), false);
  BuildAnimationTable();
  // Name and id are brought into line. With only an id, the name is looked up; with a name, the
  // name rules and the first clip that bears it gives the id. A name the mesh lacks leaves the id
  // as it was.
  if (m_DefaultAnimName.IsEmpty() && BothHalves(m_DefaultAnimationID)) {
    for (const Animation& animation : m_Animations)
      if (animation.uID == m_DefaultAnimationID) m_DefaultAnimName = animation.strName.c_str();
  } else if (m_DefaultAnimName.IsNotEmpty()) {
    for (const Animation& animation : m_Animations)
      if (animation.strName == m_DefaultAnimName.c_str()) {
        m_DefaultAnimationID = animation.uID;
        break;
      }
  }
  m_pObject->SetPosition(XVector3f{0.0f, 0.0f, 0.0f}, true);
  m_pObject->SetRotation(XVector3f{0.0f, 0.0f, 0.0f}, true);
  m_pObject->SetScale(XVector3f{1.0f, 1.0f, 1.0f}, true);
  if (m_pObject->GetColourSet()) m_pObject->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  // UpdateAnimation does the posing: it sets the clip's time itself and calls Update with a step
  // of 0.
  m_pObject->SetUpdatable(false);
  m_LoadedID = m_ResID;
  m_ReportedResID = 0;
  UpdateAnimation();
  return m_pObject;
}

// Plays the queued clip if its id is set, else the default one. A change of id starts the clip at
// 0; otherwise the time moves on by the clock since the last update. Changes of pose are passed on
// to CaptureRender through the appearance mark.
void cVI2_2DQeb::UpdateAnimation() {
  if (!m_pObject) return;
  AttachToParent(m_ParentNodeName.c_str());
  uint32_t uWanted = m_DefaultAnimationID;
  bool bLooping = m_bDefaultLooping;
  if (BothHalves(m_QueuedID)) {
    uWanted = m_QueuedID;
    bLooping = m_bDataLooping;
  }
  if (uWanted != m_PlayingID) {
    if (BothHalves(m_PlayingID)) {
      m_pObject->PlayAnimation(static_cast<uint32_t>(m_AnimIndex), 0.0f, 0.0f);
      m_pObject->StopAnimation(-1);
      m_AnimIndex = 0;
    }
    m_PlayingID = uWanted;
    if (!BothHalves(uWanted)) {
      m_AnimIndex = 0;
      return;
    }
    m_AnimIndex = static_cast<int32_t>((uWanted & 0xFFFFu) - 1u);
    m_fAnimationTime = 0.0f;
    m_fStep = 0.0f;
    // Without a last clock the first step is 0, so a new clip begins at its first pose however
    // long the item went without an update.
    m_fLastClock = kNoClock;
    m_fAnimationLength = m_pObject->GetAnimationLength(static_cast<uint32_t>(m_AnimIndex));
    m_pObject->PlayAnimation(static_cast<uint32_t>(m_AnimIndex), 0.0f, 1.0f);
    m_bStillClip = m_pObject->IsAnimationStill(static_cast<uint32_t>(m_AnimIndex));
    m_bFirstPoseOwed = true;
  }
  if (!BothHalves(uWanted)) return;
  const uint32_t w = (uWanted & 0xFFFFu) - 1u;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const float fClock = pSystem ? static_cast<float>(pSystem->GetClock().GetElapsed()) : 0.0f;
  // A clock of 10.5 after 10.0 gives a step of 0.5. A second update at the same clock gives 0, so
  // it does not run the clip faster when GetQebObject and CaptureRender both update in one draw.
  m_fStep = m_fLastClock == kNoClock ? 0.0f : fClock - m_fLastClock;
  m_fLastClock = fClock;
  // Must be read before the time moves, to tell reaching the end from resting there. With length
  // 2.0, going from 1.9 by 0.2 clamps to 2.0 and asks for a capture; the next update finds the
  // clip held and asks for none.
  const bool bWasHeld = m_fAnimationTime >= m_fAnimationLength;
  // A still clip's time changes nothing once a capture holds its pose,
  // unless something hangs under the object (its own clip may move). Its
  // first step is marked as any clip's: the queue's next starts a frame
  // after the mark of its advance, whose capture shows the clip before.
  const bool bPoseMoves = !m_bStillClip || m_bFirstPoseOwed || m_pObject->GetNumChildren() != 0;
  m_fAnimationTime += m_fStep;
  if (m_fAnimationTime >= m_fAnimationLength) {
    m_fAnimationTime = m_fAnimationLength;
    m_fStep = 0.0f;
    bool bAdvanced = false;
    const uint32_t uCount = static_cast<uint32_t>(m_AnimationQueue.size());
    // The queue moves on at the end of a clip, looping or not, and stays on its last name: with
    // three names the index goes 0, 1, 2. The first test also keeps uCount - 1 from wrapping on an
    // empty queue.
    if (uCount > 1 && m_QueueIndex < uCount - 1) {
      ++m_QueueIndex;
      uint32_t uIndex = 0;
      m_pObject->FindAnimation(m_AnimationQueue[m_QueueIndex].c_str(), &uIndex);
      m_AnimIndex = static_cast<int32_t>(uIndex);
      m_QueuedID = kAnimationType | (uIndex + 1u);
      bAdvanced = true;
    }
    if (bLooping) {
      // The overshoot is dropped: 1.9 plus 0.3 in a clip of 2.0 restarts at 0, not at 0.2.
      m_fAnimationTime = 0.0f;
    } else {
      m_pObject->PlayAnimation(w, m_fAnimationLength, 0.0f);
      // m_QueuedID already names the next clip. If the old time of 2.0 stayed,
      // HasAnimationFinished would call a next clip of length 1.0 finished before it had started.
      if (bAdvanced) m_fAnimationTime = 0.0f;
    }
    // An animation held on its last frame keeps the pose it was captured
    // in: only reaching the end, a restart or the queue's next changes it
    // (the first two not for a still clip).
    if (bAdvanced || ((!bWasHeld || bLooping) && bPoseMoves)) MarkDirty(kDirtyAppearance);
  }
  // Still animation w: a newly queued one starts at the next update.
  m_pObject->PlayAnimation(w, m_fAnimationTime, 1.0f);
  // A step of 0 applies the pose set above without adding time to it.
  m_pObject->Update(0.0f);
  // The step was zeroed on reaching the end, so this marks only a clip still under way.
  if (m_fStep > 1.1920929e-7f && bPoseMoves) MarkDirty(kDirtyAppearance);
}

// Gives 0 without a mesh or for an unknown name, and UpdateAnimation then plays the default
// animation.
uint32_t cVI2_2DQeb::QueuedIDOf(const std::string& strName) const {
  uint32_t uIndex = 0;
  if (!m_pObject || FAILED(m_pObject->FindAnimation(strName.c_str(), &uIndex))) return 0;
  return kAnimationType | (uIndex + 1u);
}

void cVI2_2DQeb::ApplyDataValues() {
  if (!m_bDataPending) return;
  // AttachToParent returns at once for an attached object, so the flag is cleared to let new data
  // move the mesh to another node.
  m_bAttached = false;
  m_bDataPending = false;
  // The resource comes before the animation: SetResID clears the queued id, and a name can be
  // resolved only against the loaded mesh.
  SetResID(m_DataResID);
  if (BothHalves(m_DataResID)) GetQebObject();
  if (m_pObject && !m_AnimationQueue.empty()) {
    const uint32_t uIndex = m_QueueIndex < m_AnimationQueue.size() ? m_QueueIndex : 0u;
    const uint32_t uQueued = QueuedIDOf(m_AnimationQueue[uIndex]);
    // Data that repeats a looping clip lets it run on without a jump. A clip that does not loop,
    // or a different one, starts from 0.
    if (!m_bDataLooping || uQueued != m_QueuedID) {
      m_fLastClock = kNoClock;
      m_fAnimationTime = 0.0f;
      m_fStep = 0.0f;
    }
    m_QueuedID = uQueued;
  } else {
    m_QueuedID = 0;
  }
  // An unchanged node name needs no call here: UpdateAnimation attaches by m_ParentNodeName for as
  // long as the flag is down.
  if (!(m_ParentNodeName == m_DataParentNodeName)) AttachToParent(m_DataParentNodeName.c_str());
  MarkDirty(kDirtyAppearance);
}

// Looks the low half of the parent id up in the item's own scene. The type test guards the cast,
// and an item that names itself gets no parent.
cVI2_2DQeb* cVI2_2DQeb::GetParentItem() const {
  if (!BothHalves(m_ParentQEBID) || !m_pOwnerScene) return nullptr;
  cVI2_2DP* pItem = m_pOwnerScene->GetItem(m_ParentQEBID & 0xFFFFu);
  return pItem && pItem->GetType() == VI2UI_TYPE_QEB && pItem != this ? static_cast<cVI2_2DQeb*>(pItem) : nullptr;
}

void cVI2_2DQeb::AttachToParent(const char* pszName) {
  if (!BothHalves(m_ParentQEBID)) return;
  const bool bNone = pszName && std::strcmp(pszName, kNone) == 0;
  // Null and "None" both become an empty name, which means the mesh hangs under nothing.
  const cVUZ_String strName(bNone || !pszName ? "" : pszName);
  // Without a mesh only the name is kept; UpdateAnimation attaches by it once the mesh is loaded.
  if (!m_pObject) {
    m_ParentNodeName = strName;
    return;
  }
  if (m_bAttached && !bNone) return;
  cVI2_2DQeb* pParent = GetParentItem();
  // Only a request for "None" gets this far while attached, so this is where a carried mesh is
  // taken off its parent.
  if (!(strName == m_ParentNodeName) && m_ParentNodeName.IsNotEmpty() && m_bAttached) {
    if (pParent && pParent->GetObject()) pParent->GetObject()->DetachChild(m_pObject.Get());
    m_bAttached = false;
  }
  m_ParentNodeName = strName;
  // If the parent's mesh is not there yet, the flag stays down and the next update tries again.
  if (m_ParentNodeName.IsEmpty() || !pParent || !pParent->GetObject()) return;
  // The mesh may still hang somewhere even with the flag down, as after ApplyDataValues, so it
  // leaves its present owner before it joins the new one.
  if (XResourceInstance* pOwner = m_pObject->GetOwner()) pOwner->DetachChild(m_pObject.Get());
  pParent->GetObject()->AttachChild(m_pObject.Get(), m_ParentNodeName.c_str());
  m_bAttached = true;
  // A carried mesh is drawn by its parent, so the item's own capture is no longer needed.
  ReleaseCapture();
}

// Overwrites m_CameraPositionZ with the measured distance, so SaveJSON writes that value too.
// Whenever something needed is absent, the stored position is returned unchanged.
float cVI2_2DQeb::AutoZ() {
  if (!m_bAutoZ || !m_pObject) return m_CameraPositionZ;
  XPrimitiveSystem* pPrims = Primitives();
  XGroup* pRoot = m_pObject->GetRootGroup();
  if (!pPrims || !pRoot) return m_CameraPositionZ;
  IXUnknown* pAction = XBoundAction::c_class.CreateInstance();
  if (!pAction) return m_CameraPositionZ;
  pAction->AddRef();
  auto* pBounds = static_cast<XBoundAction*>(static_cast<IXAction*>(pAction));
  // (Measured as drawn: the object is hidden but for its capture draws, and
  // a hidden graph has no bounds.)
  XPrimitiveSystem::ShowCaptureObject(m_pObject.Get(), true);
  pBounds->Apply(pRoot);
  XPrimitiveSystem::ShowCaptureObject(m_pObject.Get(), false);
  // Copied out before Release, as the sphere belongs to the action.
  const float s = pBounds->GetSphere()->Radius;
  pAction->Release();
  // The distance is the radius over the tangent of half the view angle: radius 10 at 90 degrees
  // gives 10, at 60 degrees about 17.3.
  const float fFov = pPrims->GetCapture().GetFieldOfView3D() * 3.1415927f / 180.0f;
  // An empty graph has no size: the camera stays where it is.
  if (s > 0.0f) m_CameraPositionZ = s / std::tan(fFov / 2.0f);
  return m_CameraPositionZ;
}

bool cVI2_2DQeb::CaptureRender() {
  XPrimitiveSystem* pPrims = Primitives();
  if (!pPrims || !pPrims->HasCaptureCamera3D()) return false;
  // Comes before the tests below because it may set the mark they read.
  UpdateAnimation();
  if (m_pCapture && !(GetDirtyFlags() & kDirtyAppearance) && !m_bCaptureBehind) return true;
  // A frame nobody sees shows the capture it has, and the next drawn frame
  // captures the pose the item has then (a headless match's wind turns
  // every frame, and its capture would be drawn in each). The item's own
  // mark survives the scene clearing the marks of hidden items.
  if (m_pCapture && !FrameIsSeen()) {
    m_bCaptureBehind = true;
    return true;
  }
  m_bCaptureBehind = false;
  QebPtr<XMeshInstance> pObject = GetQebObject();
  if (!pObject) return false;
  pPrims->BeginCapture(GetCaptureNode(), true);
  // The old node was handed to BeginCapture; the field stays null until EndCapture returns the one
  // to show.
  m_pCapture = nullptr;
  XPrimitive* pSub = pPrims->AddPrimitive(pPrims->GetCaptureLayer3D(), true);
  if (!pSub) {
    QEB_ASSERT(pSub && "pSub");
  } else {
    pSub->uKind = XPrimitive::kCaptureObject;
    pSub->fWidth = m_Rect[2];
    pSub->fHeight = m_Rect[3];
    // Centres the region on the origin with y upwards: a 200 by 100 item has its corner at (-100,
    // 50).
    pSub->fX = -m_Rect[2] / 2.0f;
    pSub->fY = m_Rect[3] / 2.0f;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    pSub->SetAllColours(afWhite);
    pSub->uFlags = XPrimitive::kFlagMatrix;
    pSub->iOrder = m_Layer;
    // The record stores a bare pointer, while the local reference ends with this function, so the
    // record is given a reference of its own.
    pObject->AddRef();
    pSub->pObject = static_cast<IXResourceInstance*>(pObject.Get());
    pSub->afPointA[0] = m_CameraPositionX;
    pSub->afPointA[1] = m_CameraPositionY;
    pSub->afPointA[2] = m_CameraPositionZ;
  }
  m_pCapture = pPrims->EndCapture();
  m_bFirstPoseOwed = false;
  // Cleared only after the capture is made; an earlier return leaves the mark, and the next draw
  // tries again.
  ClearDirty(kDirtyAppearance);
  return true;
}

bool cVI2_2DQeb::DrawEditorFrame() {
  // Loads the mesh even when no outline follows. Render depends on this: a carried item returns
  // before CaptureRender, and AutoZ needs a mesh to measure.
  GetQebObject();
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const int32_t iState = pSystem ? pSystem->GetClock().GetState() : 0;
  // Only clock states 0 and 1 draw the outline in place of the mesh. A missing system counts as
  // state 0.
  if (iState != 0 && iState != 1) return false;
  const float afMagenta[4] = {0.7843137f, 0.0f, 0.7843137f, 1.0f};
  AddEditorOutline(afMagenta);
  ClearDirty(kDirtyAppearance);
  return true;
}

void cVI2_2DQeb::Render() {
  if (!IsActiveWithParents()) return;
  if (DrawEditorFrame()) return;
  ApplyDataValues();
  // A carried item only moves its clip on; the parent's capture shows the result.
  if (BothHalves(m_ParentQEBID) && m_ParentNodeName.IsNotEmpty() && m_pObject) {
    UpdateAnimation();
    return;
  }
  // An item that names a node but could not take the path above draws nothing, rather than
  // appearing on its own.
  if (m_ParentNodeName.IsNotEmpty() || m_bAttached) return;
  AutoZ();
  CaptureRender();
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != NULL);
  XPrimitiveSystem* pPrims = Primitives();
  // CaptureRender may have failed with no earlier capture to fall back on, so the node itself is
  // tested.
  if (!pSystem || !pPrims || !m_pCapture) return;
  const uint32_t hTexture = pPrims->GetCapture().GetSurfaceTexture();
  if (hTexture == 0) return;
  XPrimitive* pSub = AddQuadRecord();
  if (!pSub) return;
  FillQuad(*pSub, 1.0f);
  pSub->m_TexID[0] = hTexture;
  // The default for every mode but 1 and 2. Mode 2 also sets a mask test of 0.5.
  uint32_t uComposite = XPrimitive::kFlagPremultipliedMaxAlpha;
  if (m_CompositeMode == 1) {
    uComposite = XPrimitive::kFlagPremultipliedOneOne;
  } else if (m_CompositeMode == 2) {
    uComposite = XPrimitive::kFlagPremultipliedOneZero;
    pSub->fMaskTest = 0.5f;
  }
  pSub->uFlags |= XPrimitive::kFlagPremultiplied | uComposite;
  float afUV[4];
  // An item with a UV rectangle of its own keeps it; otherwise the quad takes the part of the
  // capture surface that holds this item.
  if (!(GetFlags() & kFlagUVRect) && pPrims->GetCaptureUV(GetCaptureNode(), afUV))
    for (int i = 0; i < 4; ++i) pSub->afTexCoords[i] = afUV[i];
  FillSaturation(*pSub);
}

bool cVI2_2DQeb::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["qeb"];
  block["m_bDefaultLooping"] = m_bDefaultLooping;
  block["m_bAutoZ"] = m_bAutoZ;
  // The default animation is saved by name, not by id, since ids follow the order of the clips in
  // the mesh.
  if (m_DefaultAnimName.IsNotEmpty()) block["m_DefaultAnimName"] = m_DefaultAnimName.c_str();
  block["m_CameraPositionX"] = m_CameraPositionX;
  block["m_CameraPositionY"] = m_CameraPositionY;
  block["m_CameraPositionZ"] = m_CameraPositionZ;
  block["m_ParentQEBID"] = m_ParentQEBID;
  if (m_ParentNodeName.IsNotEmpty()) block["m_ParentNodeName"] = m_ParentNodeName.c_str();
  block["m_CompositeMode"] = m_CompositeMode;
  return true;
}

bool cVI2_2DQeb::LoadJSON(const Json::Value& value) {
  if (!cVI2_2DP::LoadJSON(value)) return false;
  const Json::Value& block = Member(value, "qeb");
  m_bDefaultLooping = cVI2_JsonRead::Bool(Member(block, "m_bDefaultLooping"));
  ReadBool(block, "m_bAutoZ", m_bAutoZ);
  const Json::Value& id = Member(block, "m_DefaultAnimationID");
  // A numeric id is still accepted. If no name comes with it, GetQebObject finds the name once the
  // mesh is loaded, and the next save writes that.
  if (id.isNumeric()) m_DefaultAnimationID = cVI2_JsonRead::UInt(id);
  ReadFloat(block, "m_CameraPositionX", m_CameraPositionX);
  ReadFloat(block, "m_CameraPositionY", m_CameraPositionY);
  ReadFloat(block, "m_CameraPositionZ", m_CameraPositionZ);
  const Json::Value& parent = Member(block, "m_ParentQEBID");
  if (parent.isNumeric()) m_ParentQEBID = cVI2_JsonRead::UInt(parent);
  ReadQebText(block, "m_ParentNodeName", m_ParentNodeName);
  ReadQebText(block, "m_DefaultAnimName", m_DefaultAnimName);
  m_CompositeMode = cVI2_JsonRead::Int(Member(block, "m_CompositeMode"));
  return true;
}
