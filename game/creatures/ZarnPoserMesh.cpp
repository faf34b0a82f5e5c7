// The poser's meshes: the creature's own mesh, placed from the logical block
// each frame, and the held equipment's mesh hung on it at the pose record's
// attachment point, the gadget clips played on both by the gadget phase.
// Other entities hang their meshes (a muzzle flash, a burning fist) at
// locators of these two; where a locator lies is answered from the meshes'
// rest poses and the block's placement (MeshLocator), never from an
// instance, so gadgets may act on it in a run that draws nothing.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "game/creatures/ZarnPoser.h"
#include "game/equipment/TweakCache.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/render/MeshLocator.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "game/matchspec/MatchSpec.h"

namespace ZarnPoserMeshLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("ZarnPoserMesh", iLine, pszText); }

// This is the 32-bit FNV-1a hash, with one exception: an empty name gives 0 and not the start
// value 2166136261. ReleaseGraphics and UpdateGadgetMesh store 0 in m_uShownResourceHash for "no
// mesh shown", so an empty resource name compares equal to that state.
uint32_t NameHash(const std::string& str) {
  uint32_t h = 2166136261u;
  for (const char c : str) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return str.empty() ? 0u : h;
}

// The resource type is tested before the downcast, and null gives null, so callers may pass a mesh
// member that is not set.
XMeshInstance* AsMesh(XResourceInstance* p) {
  return (p != nullptr && p->GetResourceType() == kRDT_Mesh) ? static_cast<XMeshInstance*>(p) : nullptr;
}

// Returns an instance the caller must Release, or null when the manager is absent, not initialised
// or fails. An instance handed back together with an error code is released here, so a failed call
// leaves nothing to clean up.
XResourceInstance* CreateInstance(const char* pszResource, const char* pszLayer) {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  if (pGrm == nullptr || !pGrm->IsInitialised()) return nullptr;
  XResourceInstance* p = nullptr;
  if (pGrm->CreateInstance(pszResource, p, pszLayer, false) < 0 || p == nullptr) {
    if (p != nullptr) p->Release();
    return nullptr;
  }
  return p;
}

// The caller's pointer is cleared before the Release call, so code reached from that call finds
// null there and not a dying instance. Null is accepted and does nothing.
void Release(XResourceInstance*& rp) {
  if (rp == nullptr) return;
  XResourceInstance* p = rp;
  rp = nullptr;
  p->Release();
}

// The logic tick the frame shows (0 outside a match).
uint32_t ShownTick() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u;
}

// One lock guards the state of the three Say...Once functions that use it. It is not recursive, so
// none of them may call another while holding it. The function-local static is built on first use,
// whatever the order in which files are initialised.
std::mutex& SaidLock() {
  static std::mutex s_Lock;
  return s_Lock;
}

// The first equipment mesh any creature held, until it lets it go.
struct FirstHeld {
  // The two flags only go from false to true: nothing held, then held, then let go. After that the
  // record stays as it is for the rest of the run.
  uint32_t uZarn = 0;
  std::string strResource;
  bool bHeld = false, bLetGo = false;
};
FirstHeld& TheFirstHeld() {
  static FirstHeld s_First;
  return s_First;
}

// Each equipment mesh the first time a creature holds it, in the log, with
// the tick shown.
void SayHeldOnce(uint32_t uZarn, const std::string& strResource, const std::string& strAttach) {
  static std::set<std::string> s_Said;
  const std::lock_guard<std::mutex> lock(SaidLock());
  // The set is keyed by resource alone, so a second creature holding the same mesh adds no line,
  // while the same creature with another mesh does.
  if (!s_Said.insert(strResource).second) return;
  MatchFlowLog("ZarnPoser: creature %u holds its %s at %s from tick %u (said once)", uZarn, strResource.c_str(),
               strAttach.empty() ? "its root" : strAttach.c_str(), ShownTick());
  FirstHeld& first = TheFirstHeld();
  // Only the first pair of creature and mesh is kept, for SayLetGoOnce to match against; later
  // equipment is logged above but not recorded here.
  if (!first.bHeld) first = FirstHeld{uZarn, strResource, true, false};
}

// The tick the first equipment held is hidden or put away, in the log.
void SayLetGoOnce(uint32_t uZarn) {
  const std::lock_guard<std::mutex> lock(SaidLock());
  FirstHeld& first = TheFirstHeld();
  // Calls come from every creature that hides or removes equipment, often repeatedly. If creature
  // 3 was the first holder, a call for creature 5 ends here, and so does a second call for
  // creature 3.
  if (!first.bHeld || first.bLetGo || first.uZarn != uZarn) return;
  first.bLetGo = true;
  MatchFlowLog("ZarnPoser: creature %u lets its %s go at tick %u (said once)", uZarn, first.strResource.c_str(),
               ShownTick());
}

// The first walk any creature is shown taking: its first and last ticks.
void SayWalkingOnce(uint32_t uZarn, bool bWalks) {
  static bool s_bStarted = false, s_bStopped = false;
  static uint32_t s_uWalker = 0;
  const std::lock_guard<std::mutex> lock(SaidLock());
  // The first walker is remembered, and only its own stop can close the pair. If creature 2 starts
  // first and creature 4 stops first, the stop of 4 is passed over and the log still waits for 2.
  if (bWalks && !s_bStarted) {
    s_bStarted = true;
    s_uWalker = uZarn;
    MatchFlowLog("ZarnPoser: creature %u walks from tick %u (said once)", uZarn, ShownTick());
  } else if (!bWalks && s_bStarted && !s_bStopped && uZarn == s_uWalker) {
    s_bStopped = true;
    MatchFlowLog("ZarnPoser: creature %u stops walking at tick %u (said once)", uZarn, ShownTick());
  }
}

}  // namespace ZarnPoserMeshLocal

std::string ZarnPoser::DescribeShown() const {
  // Both snprintf calls are bounded by this buffer, so a very long resource or attachment name is
  // cut short in the text.
  char sz[160];
  const uint32_t a = m_Ld.m_Action;
  std::string s = a == kWalk ? "walks" : "is in action " + std::to_string(a);
  // What counts is the mesh on screen, not the pose record: equipment that is named in the record
  // but hidden or not created is described as not in sight.
  if (m_pGadgetMesh != nullptr && m_pGadgetMesh->IsVisible()) {
    std::snprintf(sz, sizeof(sz), ", holding its %s at %s", m_Record.m_Resource.c_str(),
                  m_Record.m_AttachPoint.empty() ? "its root" : m_Record.m_AttachPoint.c_str());
    s += sz;
    // The phase whose clips pose it, and the aim where the aim clip turns
    // it (0.5 is level).
    static constexpr const char* kPhases[kNumGadgetClips] = {
        "drawing", "held", "held idle", "aiming", "about to fire", "firing", "before its loop", "in its loop",
        "turning", "overlaid"};
    const uint32_t p = m_Ld.m_GadgetPhase;
    // Phases past the clip table, such as waiting to draw, have no name, so the test both guards
    // the array and leaves them out of the text.
    if (p < kNumGadgetClips) s += std::string(", ") + kPhases[p];
    // These are the phases in which UpdateGadgetGraphical gives the aim clip weight. In the held
    // idle phase the clip is played at weight 0, so an aim value there would describe nothing
    // visible.
    const bool bAimPosed = p == kHold || p == kPreFire || p == kFire || p == kLoop;
    if (bAimPosed && !m_Record.m_Clips[kAim].empty()) {
      std::snprintf(sz, sizeof(sz), ", aimed at %.2f", static_cast<double>(m_Ld.m_AimParam));
      s += sz;
    }
  } else {
    s += ", no equipment in sight";
  }
  return s;
}

// ---- locators (logical) ----

void ZarnPoser::PlaceLocator(const XMatrix43f& mRest, float afOut[3]) const {
  MeshLocator::WorldPosition(m_Ld.m_MeshPos, m_Ld.m_MeshRot, m_Ld.m_MeshScale, mRest, afOut);
}

bool ZarnPoser::FindGadgetLocator(const char* pszLocator, XMatrix43f& rOut) const {
  // The equipment of the block's shown pose number, read from its "Poser"
  // block: the same after a restore as before it, whatever the gadget
  // phase.
  const QebScript::Datum* pBlock = m_Ld.m_ShownPose != 0 ? TweakCache::GetDatum(m_Ld.m_ShownPose) : nullptr;
  // False here, as in the two failures below, means the locator is not on the equipment;
  // GetLocatorPosition then looks on the creature's own mesh.
  if (pBlock == nullptr) return false;
  XString strResource, strAttach;
  if (QebScript::ToString(pBlock, "?ResourceMesh", strResource) < 0 || strResource.IsEmpty()) return false;
  XMatrix43f mInGadget;
  if (!MeshLocator::FindRestTransform(strResource.c_str(), pszLocator, mInGadget)) return false;
  // The gadget mesh hangs at the attachment point, or at the creature's
  // root when the block names none (or the creature has no such point).
  XMatrix43f mAttach;
  if (QebScript::ToString(pBlock, "?AttachmentPoint", strAttach) >= 0 && !strAttach.IsEmpty())
    MeshLocator::FindRestTransform(kZarnMesh, strAttach.c_str(), mAttach);
  // The locator's place within the equipment comes first and the attachment point's place within
  // the creature second, which gives a transform in the creature mesh's space. PlaceLocator adds
  // the block's placement in the world, so that must not be applied here as well.
  rOut.SetProduct(mInGadget, mAttach);
  return true;
}

// The equipment is asked before the creature, so a name present on both resolves to the equipment.
// If neither has it, the result is false and the position stays at the zeros written first.
bool ZarnPoser::GetLocatorPosition(const char* pszLocator, float afOut[3]) const {
  afOut[0] = afOut[1] = afOut[2] = 0.0f;
  XMatrix43f mRest;
  if (!FindGadgetLocator(pszLocator, mRest) && !MeshLocator::FindRestTransform(kZarnMesh, pszLocator, mRest))
    return false;
  PlaceLocator(mRest, afOut);
  return true;
}

void ZarnPoser::GetLocatorPosition(const char* pszLocator, float& rX, float& rY, float& rZ) const {
  float af[3];
  // The success flag is dropped here: a locator that is not found comes out as 0, 0, 0, and a
  // caller that must tell the two apart needs the bool overload.
  GetLocatorPosition(pszLocator, af);
  rX = af[0];
  rY = af[1];
  rZ = af[2];
}

// Unlike GetLocatorPosition there is no fallback to the creature's mesh; a locator missing from
// the equipment gives 0, 0, 0.
void ZarnPoser::GetGadgetLocatorPosition(const char* pszLocator, float afOut[3]) const {
  afOut[0] = afOut[1] = afOut[2] = 0.0f;
  XMatrix43f mRest;
  if (FindGadgetLocator(pszLocator, mRest)) PlaceLocator(mRest, afOut);
}

// Looks the clip up in the mesh descriptor, so no instance is needed, and stores the index in the
// block for UpdateGadgetGraphical to play. A name that is not found clears the flag and stores -1.
// During simulation the block is left untouched and the answer is false.
bool ZarnPoser::FindGadgetOverlayClip(const char* pszName) {
  if (IsInSimulation()) return false;
  Data& d = m_Ld;
  const XMeshDescriptor* pMesh = MeshLocator::FindMesh(m_Record.m_Resource.c_str());
  uint32_t uIndex = 0;
  const bool bFound = pMesh != nullptr && pszName != nullptr && pMesh->FindAnimation(pszName, &uIndex) >= 0;
  d.m_OverlayClipFound = bFound ? 1 : 0;
  d.m_OverlayClip = bFound ? static_cast<int32_t>(uIndex) : -1;
  return bFound;
}

void ZarnPoser::SetGadgetOverlayTime(float t) {
  // Only the time is stored; the clip moves when UpdateGadgetGraphical next plays it, and only if
  // FindGadgetOverlayClip found one.
  if (!IsInSimulation()) m_Ld.m_OverlayClipTime = t;
}

// ---- attaching other meshes (graphical) ----

bool ZarnPoser::AttachMesh(XResourceInstance* pInstance, const char* pszLocator) {
  // Chooses the parent by where the locator lies: the equipment if its mesh exists and has that
  // locator, otherwise the creature. All of these tests come before the detach, so a call refused
  // for a missing locator or parent leaves the instance hanging where it was.
  if (pInstance == nullptr || pszLocator == nullptr) return false;
  XMatrix43f mUnused;
  const bool bOnGadget = m_pGadgetMesh != nullptr &&
                         MeshLocator::FindRestTransform(m_Record.m_Resource.c_str(), pszLocator, mUnused);
  XResourceInstance* pParent = bOnGadget ? m_pGadgetMesh : m_pMesh;
  if (pParent == nullptr || (!bOnGadget && !MeshLocator::FindRestTransform(kZarnMesh, pszLocator, mUnused)))
    return false;
  // The instance leaves its old parent before it gets a new one, so it is not a child of two
  // meshes at once.
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  return pParent->AttachChild(pInstance, pszLocator) >= 0;
}

void ZarnPoser::DetachMesh(XResourceInstance* pInstance) {
  if (pInstance == nullptr) return;
  XResourceInstance* pOwner = pInstance->GetOwner();
  // An instance that has since been hung on some other mesh is left alone; only children of the
  // creature's or the equipment's mesh are detached.
  if (pOwner != nullptr && (pOwner == m_pMesh || pOwner == m_pGadgetMesh)) pOwner->DetachChild(pInstance);
}

// Takes the equipment's mesh or nothing: there is no locator lookup and no fallback to the
// creature, as in AttachMesh. The old parent is left before the attach is tried, so after a
// reported failure the instance hangs nowhere.
bool ZarnPoser::AttachToGadgetMesh(XResourceInstance* pInstance, const char* pszLocator) {
  if (m_pGadgetMesh == nullptr || pInstance == nullptr) return false;
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  const bool bDone = m_pGadgetMesh->AttachChild(pInstance, pszLocator) >= 0;
  if (!bDone) ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh attach failed\"");
  return bDone;
}

void ZarnPoser::DetachFromGadgetMesh(XResourceInstance* pInstance) {
  // The owner test makes a repeated call, or one for an instance hung elsewhere, do nothing.
  if (m_pGadgetMesh != nullptr && pInstance != nullptr && pInstance->GetOwner() == m_pGadgetMesh)
    m_pGadgetMesh->DetachChild(pInstance);
}

bool ZarnPoser::AttachMeshToCreature(BaseMesh* pMesh, const char* pszLocator, bool bCopyAnimations) {
  if (pMesh == nullptr || pMesh->GetInstance() == nullptr || m_pMesh == nullptr) return false;
  // The request to copy animations has no effect on the attachment itself; it is noted in the log
  // once a run and the mesh is attached all the same. The atomic exchange lets just one caller
  // print.
  if (bCopyAnimations) {
    static std::atomic<bool> s_bSaid{false};
    if (!s_bSaid.exchange(true))
      QebPrintf("ZarnPoser: an attached mesh cannot take the creature's animation state (no skeletal curves)\n");
  }
  XResourceInstance* pInstance = pMesh->GetInstance();
  // A mesh that already hangs on the creature counts as done and keeps its present locator. To
  // move it to another one, detach it first.
  if (pInstance->GetOwner() == m_pMesh) return true;
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  const bool bDone = m_pMesh->AttachChild(pInstance, pszLocator) >= 0;
  if (!bDone) ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"creature mesh attach failed\"");
  return bDone;
}

// ---- the graphical update ----

namespace ZarnPoserMeshLocal {

// Triangles of a mesh's graph.
uint32_t CountTriangles(XContainer* p, uint32_t uDepth = 0) {
  // The depth limit bounds the recursion on a very deep or looping graph; whatever lies below
  // depth 256 counts as 0.
  if (p == nullptr || uDepth > 256) return 0;
  // The casts in this function rest on these class name tests. A shape contributes its primitive
  // count only for the three triangle geometries, since in a set of lines or points the primitives
  // are not triangles.
  if (XSIsKindOfName(p, "XShape")) {
    XContainer* pGeometry = static_cast<XShape*>(p)->m_pGeometry;
    const bool bTriangles = pGeometry != nullptr && (XSIsKindOfName(pGeometry, "XTriangleSet") ||
                                                     XSIsKindOfName(pGeometry, "XIndexedTriangleSet") ||
                                                     XSIsKindOfName(pGeometry, "XInterleavedGeoSet"));
    return bTriangles ? static_cast<XGeoSet*>(pGeometry)->m_PrimitiveCount : 0u;
  }
  if (!XSIsKindOfName(p, "XInteriorNode")) return 0;
  auto* pNode = static_cast<XInteriorNode*>(p);
  uint32_t uTriangles = 0;
  const uint32_t uCount = XSListCount(pNode->m_Children);
  // There is no record of visited nodes, so a shape shared by two parents is counted twice, as it
  // is reached twice.
  for (uint32_t i = 0; i < uCount; ++i) uTriangles += CountTriangles(XSListEntry(pNode->m_Children, i), uDepth + 1);
  return uTriangles;
}

// Once a run: what the creature's mesh brings (its bones are the nodes its
// clips move).
void SayMeshOnce(XMeshInstance* pMesh, XAnimClipLibrary* pLibrary) {
  static std::atomic<bool> s_bSaid{false};
  // The null test must stay in front of the exchange: a call without a mesh would otherwise use up
  // the single report.
  if (pMesh == nullptr || s_bSaid.exchange(true)) return;
  // A set, because several attributes can move the same node: a position and a rotation attribute
  // on one path count as one bone.
  std::set<std::string> bones;
  const uint32_t uAttributes = pLibrary != nullptr ? pLibrary->GetLibraryInfo()->m_nAttributeCount : 0u;
  for (uint32_t i = 0; i < uAttributes; ++i)
    if (const XAnimAttribute* pAttribute = pLibrary->GetAttribute(i); pAttribute != nullptr && pAttribute->path.c_str())
      bones.insert(pAttribute->path.c_str());
  const uint32_t uBones = static_cast<uint32_t>(bones.size());
  const uint32_t uTriangles = CountTriangles(pMesh->GetAnimatedNode());
  const uint32_t uClips = pMesh->GetAnimationCount();
  if (uTriangles == 0)
    MatchFlowLog("ZarnPoser: the 'Zarn' mesh has %u bones, %u triangles, %u clips: the creatures are posed but "
                 "nothing of them is drawn (said once)",
                 uBones, uTriangles, uClips);
  else
    MatchFlowLog("ZarnPoser: the 'Zarn' mesh has %u bones, %u triangles, %u clips", uBones, uTriangles, uClips);
}

// A missing mesh, a missing name and an unknown clip all give kInvalidAnimID, so callers store the
// result without testing it and leave the filtering to Play.
int32_t FindOn(XMeshInstance* pMesh, const char* pszName) {
  uint32_t uIndex = 0;
  return (pMesh != nullptr && pszName != nullptr && pMesh->FindAnimation(pszName, &uIndex) >= 0)
             ? static_cast<int32_t>(uIndex)
             : ZarnPoser::kInvalidAnimID;
}

// All clip playing in this file but the overlay clip passes through here. A null or non-mesh
// resource, an index outside the mesh's clips and animations that are not ready are ignored, which
// is why callers may pass unset members freely. A weight of 0 is how a clip is let go.
void Play(XResourceInstance* p, int32_t iClip, float fTime, float fWeight) {
  XMeshInstance* pMesh = AsMesh(p);
  if (pMesh != nullptr && iClip >= 0 && static_cast<uint32_t>(iClip) < pMesh->GetAnimationCount() &&
      pMesh->IsAnimationReady())
    pMesh->PlayAnimation(static_cast<uint32_t>(iClip), fTime, fWeight);
}

bool IsCosmeticNone(const XString& str) {
  // The null test comes first because the two tests after it read the characters.
  return str.c_str() == nullptr || str.c_str()[0] == '\0' || std::strcmp(str.c_str(), "CU_None") == 0;
}

}  // namespace ZarnPoserMeshLocal

// CreateMesh reads the team while it builds the mesh and does nothing once a mesh exists, so the
// team has to be set before it for the colour band and cosmetics to follow.
void ZarnPoser::SetUpLook(int32_t iTeam, int32_t iUnit) {
  m_iTeam = iTeam;
  m_iUnit = iUnit;
  SetUpGravestone(iTeam);
}

void ZarnPoser::ClearDoneFlagAndRestartClips() {
  m_Ld.m_DoneFlag = 0;
  // Only a mark: GraphicalUpdate does the restart in its next pass that has a mesh.
  m_bRestartAllClips = true;
}

void ZarnPoser::CreateMesh() {
  // Repeated calls are harmless: an existing mesh is kept with its clips and attachments.
  if (m_pMesh != nullptr) return;
  ZarnPoserCore::CreateMesh();
  XMeshInstance* pMesh = GetMeshInstance();
  if (pMesh == nullptr) return;
  ZarnPoserMeshLocal::SayMeshOnce(pMesh, FindMeshClipLibrary(kZarnMeshResource));
  // Clip indices are looked up by name once for each mesh and kept; ReleaseGraphics invalidates
  // them together with the instance they belong to.
  m_aiTailClip[0] = ZarnPoserMeshLocal::FindOn(pMesh, "TailAngle1");
  m_aiTailClip[1] = ZarnPoserMeshLocal::FindOn(pMesh, "TailAngle2");
  // Cleared before the early return below, so a creature without a team, or one made outside a
  // match, plays no colour band.
  m_iTeamClip = kInvalidAnimID;
  m_bFirstGraphicalRun = true;
  // A new instance has not yet been given the block's rotation, scale and visibility; the mark
  // makes the next GraphicalUpdate apply them even if the logic changed nothing.
  m_bApplyPlacement = true;
  // The sign is tested before the cast below: a team of -1 would turn into a huge unsigned index.
  if (m_iTeam < 0 || !MatchSpec::IsAlive()) return;
  const uint32_t uTeam = static_cast<uint32_t>(m_iTeam);
  // The team's colour band: "Team1" for the first colour of the table.
  char szTeam[24];
  // The table index starts at 0 and the clip names at 1, so colour index 2 plays "Team3". If the
  // mesh has no such clip the index is invalid and Play ignores it.
  std::snprintf(szTeam, sizeof(szTeam), "Team%u", MatchSpec::GetTeamColourIndex(uTeam) + 1u);
  m_iTeamClip = ZarnPoserMeshLocal::FindOn(pMesh, szTeam);
  // The team's cosmetic attachments; a vital creature wears the target hat
  // instead of its head attachment.
  XString strHead = MatchSpec::GetTeamHeadAttachmentGID(uTeam);
  // "CU_None" is turned into an empty string so that the single emptiness test further down covers
  // both spellings of no head attachment.
  if (ZarnPoserMeshLocal::IsCosmeticNone(strHead)) strHead = XString();
  if (IsVital()) {
    strHead = XString();
    ShowVitalHat();
  }
  if (!strHead.IsEmpty()) SetAttachment(strHead.c_str());
  const XString strEyes = MatchSpec::GetTeamEyesAttachmentGID(uTeam);
  if (!ZarnPoserMeshLocal::IsCosmeticNone(strEyes)) SetAttachment(strEyes.c_str());
  const XString strMouth = MatchSpec::GetTeamMouthAttachmentGID(uTeam);
  if (!ZarnPoserMeshLocal::IsCosmeticNone(strMouth)) SetAttachment(strMouth.c_str());
}

XResourceInstance* ZarnPoser::GetHatMeshInstance() const {
  // The head slot is shared between the team's own head attachment and the equipment's hat.
  // Returning null unless the slot is marked as the equipment's keeps gadget clips and HideGadget
  // away from a hat that belongs to the team.
  return m_astrAttachName[kSlot_Head] == kPersistentGadget ? m_apAttachment[kSlot_Head] : nullptr;
}

// Expects m_pMesh to exist, which GraphicalUpdate has checked. Position is not set here because it
// is written every frame; rotation, scale and visibility wait for the mark.
void ZarnPoser::ApplyPlacement() {
  const Data& d = m_Ld;
  m_pMesh->SetRotation(XVector3f{d.m_MeshRot[0], d.m_MeshRot[1], d.m_MeshRot[2]}, false);
  // The attachments hang on the mesh and take its rotation and scale with
  // its matrix; each is shown or hidden with it.
  m_pMesh->SetScale(XVector3f{d.m_MeshScale[0], d.m_MeshScale[1], d.m_MeshScale[2]}, false);
  m_pMesh->SetVisible(d.m_Visible != 0);
  // The equipment's mesh is not in this list: its visibility follows the gadget phase and is set
  // in UpdateGadgetGraphical.
  for (XResourceInstance* pAttachment : m_apAttachment)
    if (pAttachment != nullptr) pAttachment->SetVisible(d.m_Visible != 0);
  if (m_pPlunger != nullptr) m_pPlunger->SetVisible(d.m_Visible != 0);
}

// Puts the listed clips, the animation groups and the tints back to time 0 without weight. It has
// to run before UpdateActionGraphical and UpdateTints, which give the clips now needed their
// weight again in the same pass; run after them, it would wipe the pose.
void ZarnPoser::RestartAllClips() {
  static constexpr BodyClip kRestarted[] = {kClip_Walk,      kClip_Fall,        kClip_Breathe,     kClip_Jump,
                                            kClip_JumpStart, kClip_Land,        kClip_SkidToStand, kClip_Backflip,
                                            kClip_Forwardflip, kClip_Skid,      kClip_Ninjarope,   kClip_Tarzan,
                                            kClip_Blastflight};
  for (const BodyClip c : kRestarted) PlayCreatureClip(m_aiBodyClip[c], 0.0f, 0.0f);
  for (int32_t g = 0; g < ZarnAnimGroups::kNumGroups; ++g)
    for (uint32_t e = 0; e < m_Groups.GetCount(g); ++e) PlayCreatureClip(m_Groups.GetEntry(g, e)->m_iClip, 0.0f, 0.0f);
  for (const int32_t iTint : m_aiTint) PlayCreatureClip(iTint, 0.0f, 0.0f);
}

void ZarnPoser::RemovePlunger() {
  // Does nothing without a plunger, so UpdateActionGraphical can call it in every frame of the
  // gravestone state.
  if (m_pPlunger == nullptr) return;
  m_pPlunger->SetVisible(false);
  // The parent lets go of the plunger before this class gives up its own reference, and the clip
  // index goes with the instance it was found on.
  if (XResourceInstance* pOwner = m_pPlunger->GetOwner()) pOwner->DetachChild(m_pPlunger);
  ZarnPoserMeshLocal::Release(m_pPlunger);
  m_iPlungerDie = kInvalidAnimID;
}

// Works in two steps. When the action differs from the one last shown, the clips of the old action
// are let go; then, in every frame, the current action's clips are played at the slot's time.
// m_uShownAction is what the drawing remembers and is separate from the logical block.
void ZarnPoser::UpdateActionGraphical() {
  Data& d = m_Ld;
  XMeshInstance* pMesh = GetMeshInstance();
  if (m_bFirstGraphicalRun) {
    m_bFirstGraphicalRun = false;
    if (pMesh != nullptr && pMesh->IsAnimationReady()) pMesh->ResetAnimations();
  }
  if (GetFlag(kFlag_Gravestone)) RemovePlunger();
  const Slot& s = d.m_Main;
  const uint32_t a = d.m_Action;
  const auto P = [this, &s](int32_t iClip) { PlayCreatureClip(iClip, s.m_fTime, 1.0f); };
  const auto Zero = [this](int32_t iClip) { PlayCreatureClip(iClip, 0.0f, 0.0f); };
  // The ids are forgotten once they are zeroed, so a later pass does not take the weight from a
  // clip that is in use again.
  const auto ZeroReplaced = [this, &Zero]() {
    for (int32_t& i : m_aiReplaced) {
      Zero(i);
      i = kInvalidAnimID;
    }
  };
  // Letting go must come before playing, as both steps can touch the same clip. From kJump to
  // kBackflip, all four jump clips drop to 0 here and the backflip gets weight 1 further down.
  if (a != m_uShownAction) {
    // The clip of the action left behind lets go.
    switch (m_uShownAction) {
      case kIdle:
        Zero(s.m_iClip);
        ZeroReplaced();
        break;
      case kJump: case kJumpUp: case kBackflip: case kForwardflip:
        for (const BodyClip c : {kClip_Jump, kClip_JumpUp, kClip_Forwardflip, kClip_Backflip}) Zero(m_aiBodyClip[c]);
        break;
      case kBlasted: Zero(m_aiBodyClip[kClip_Blastflight]); break;
      case kDying: case kDrowning: case kSlide: Zero(s.m_iClip); break;
      case kRecover: Zero(m_aiBodyClip[kClip_Recover]); break;
      case kNinjaRope: Zero(m_aiBodyClip[kClip_Ninjarope]); break;
      case kTarzan: Zero(m_aiBodyClip[kClip_Tarzan]); break;
      case kElectrocuted: Zero(m_aiBodyClip[kClip_Electrocuted]); break;
      case kSkidToStop: Zero(m_aiBodyClip[kClip_Skid]); break;
      default: break;
    }
    if (a == kWalk || m_uShownAction == kWalk) ZarnPoserMeshLocal::SayWalkingOnce(m_Ld.m_uZarnIndex, a == kWalk);
    m_uShownAction = a;
    // Being inside the change test, the report comes once when such an action begins and not in
    // every frame it lasts.
    if (a == kAction7 || a == kAction17 || a == kAction19 || a == kAction20 || a >= kNumActions)
      ZarnPoserMeshLocal::Report(__LINE__, "0&&\"tell col a missing UpdateActionGraphical\"");
  }
  switch (a) {
    case kIdle: {
      // Without equipment the idle clip poses the body. With it, the idle groups are let go so
      // that the gadget clips, played earlier in the pass, decide the pose. A mesh that exists
      // while the phase is kNoGadget counts as put away.
      const bool bNoGadget = m_Record.m_Resource.empty() || (d.m_GadgetPhase == kNoGadget && m_pGadgetMesh != nullptr);
      if (bNoGadget) {
        P(s.m_iClip);
        ZeroReplaced();
      } else {
        for (int32_t g = 0; g < ZarnAnimGroups::kNumGroups; ++g)
          for (uint32_t e = 0; e < m_Groups.GetCount(g); ++e) Zero(m_Groups.GetEntry(g, e)->m_iClip);
        for (int32_t& i : m_aiReplaced) i = kInvalidAnimID;
      }
      // Clips of the previous equipment are still weighted on the body after a change, so they are
      // let go once, in the first idle frame that sees the flag.
      if (m_bGadgetChanged) {
        m_bGadgetChanged = false;
        for (const int32_t i : m_aiPrevGadgetClips) Zero(i);
      }
      // The tail value is used as the clip's time, so each tail clip is a range of poses picked by
      // angle and does not run by itself.
      PlayCreatureClip(m_aiTailClip[0], d.m_Tail[1], 1.0f);
      PlayCreatureClip(m_aiTailClip[1], d.m_Tail[2], 1.0f);
      break;
    }
    case kWalk:
      // Walking takes its weight from the slot, where the other body actions use a fixed 1, so the
      // logic can blend it in and out.
      PlayCreatureClip(m_aiBodyClip[kClip_Walk], s.m_fTime, s.m_fWeight);
      PlayCreatureClip(m_aiTailClip[0], d.m_Tail[1], 1.0f);
      PlayCreatureClip(m_aiTailClip[1], d.m_Tail[2], 1.0f);
      break;
    case kJumpStart: P(m_aiBodyClip[kClip_JumpStart]); break;
    case kJump: P(m_aiBodyClip[kClip_Jump]); break;
    case kJumpUp: P(m_aiBodyClip[kClip_JumpUp]); break;
    case kBackflip: P(m_aiBodyClip[kClip_Backflip]); break;
    case kForwardflip: P(m_aiBodyClip[kClip_Forwardflip]); break;
    case kFall: P(m_aiBodyClip[kClip_Fall]); break;
    case kRecover: P(m_aiBodyClip[kClip_Recover]); break;
    case kSlide: case kSkidToStop: P(m_aiBodyClip[kClip_Skid]); break;
    case kSurrender: P(m_aiBodyClip[kClip_Surrender]); break;
    case kElectrocuted: P(m_aiBodyClip[kClip_Electrocuted]); break;
    case kDrowning: case kDance: P(s.m_iClip); break;
    // The tilt takes the place of the block's third angle. It is written in every frame of the
    // flight, after ApplyPlacement, which would otherwise leave the plain rotation in force.
    case kBlasted:
      // The body leans along its flight.
      m_pMesh->SetRotation(XVector3f{d.m_MeshRot[0], d.m_MeshRot[1], d.m_BlastTilt}, false);
      P(m_aiBodyClip[kClip_Blastflight]);
      break;
    case kDying:
      P(s.m_iClip);
      // The plunger is made at most once for a death: only on the first dying, only if there is
      // none, and only while the clip still runs, so it is not made anew after the end.
      if (GetFlag(kFlag_FirstDying) && m_pPlunger == nullptr && s.m_fTime < s.m_fLength) {
        m_pPlunger = HangAt(kDeathPlungerMesh, kDeathPlungerLocator);
        m_iPlungerDie = ZarnPoserMeshLocal::FindOn(ZarnPoserMeshLocal::AsMesh(m_pPlunger), "Die");
      }
      // The plunger runs on the body's own slot time, which keeps the two in step. Without a
      // plunger, Play does nothing.
      ZarnPoserMeshLocal::Play(m_pPlunger, m_iPlungerDie, s.m_fTime, 1.0f);
      break;
    case kNinjaRope: case kTarzan:
      // On a rope the body's pose must come from the rope clip alone, so the aim and fire clips,
      // which UpdateGadgetGraphical may have weighted earlier in this pass, lose their weight on
      // the body. On the equipment's own mesh only weights change, aim to 0 and fire to 1, while
      // the clip times stay as they were.
      P(m_aiBodyClip[a == kNinjaRope ? kClip_Ninjarope : kClip_Tarzan]);
      PlayCreatureClip(d.m_GadgetClips[kAim], 0.0f, 0.0f);
      PlayCreatureClip(d.m_GadgetClips[kFire], 0.0f, 0.0f);
      if (XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
          pGadget != nullptr && pGadget->IsAnimationReady()) {
        if (m_aiGadgetMeshClips[kAim] >= 0) pGadget->SetAnimationWeight(static_cast<uint32_t>(m_aiGadgetMeshClips[kAim]), 0.0f);
        if (m_aiGadgetMeshClips[kFire] >= 0) pGadget->SetAnimationWeight(static_cast<uint32_t>(m_aiGadgetMeshClips[kFire]), 1.0f);
      }
      break;
    default:
      // 7, 17, 19, 20 (never requested) and anything past the table: nothing
      // is drawn for them (reported when the action came).
      break;
  }
}

// Picks one of six tint clips: 0 poisoned, 1 electrocuted, 3 burning, one more than that for the
// last two if also poisoned, 5 for none. Burning outranks electrocution, which outranks poison
// alone: a burning, poisoned creature gets 3 + 1 = 4, even while electrocuted.
void ZarnPoser::UpdateTints() {
  const Data& d = m_Ld;
  const int32_t p = GetFlag(kFlag_Poisoned) ? 1 : 0;
  int32_t t = 5;
  if (GetFlag(kFlag_BurnTint))
    t = 3 + p;
  else if (d.m_Action == kElectrocuted)
    t = 1 + p;
  else if (p != 0)
    t = 0;
  m_iShownTint = t;
  // All six are written each frame so that exactly one carries weight. Only the burn tints run
  // with the time in the block; the others are held at time 1.
  for (int32_t i = 0; i < 6; ++i) {
    if (i != t)
      PlayCreatureClip(m_aiTint[i], 0.0f, 0.0f);
    else
      PlayCreatureClip(m_aiTint[i], (t == 3 || t == 4) ? d.m_Tint.m_fTime : 1.0f, 1.0f);
  }
  // The team's colour band over the tints.
  PlayCreatureClip(m_iTeamClip, 0.0f, 1.0f);
  // The body takes the colour its tint channel was last posed in.
  m_BodyTint.Update();
}

// Draws one frame from the logical block. The order matters: equipment first, then restarts, then
// the body and tints, because later steps overwrite weights set by earlier ones. The delay from
// the base class is returned unchanged on every path.
float ZarnPoser::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = ZarnPoserCore::GraphicalUpdate(fGraphicalTime);
  if (IsInSimulation()) return fDelay;
  UpdatePendingRestart();
  // Everything below uses m_pMesh, in part without a test of its own, so this return must stay
  // ahead of it.
  if (m_pMesh == nullptr) return fDelay;
  // 1: gadget weights let go; no equipment, no equipment mesh.
  if (m_bGadgetWeightsDirty) {
    m_bGadgetWeightsDirty = false;
    ZeroGadgetMeshWeights();
    for (uint32_t c = 0; c < kNumGadgetClips; ++c) PlayCreatureClip(m_Ld.m_GadgetClips[c], 0.0f, 0.0f);
  }
  if (m_Record.m_Resource.empty()) RemoveGadgetMesh();
  // This is only the starting state for the frame: UpdateGadgetGraphical runs later and shows the
  // mesh again in any phase but kNoGadget.
  if (m_pGadgetMesh != nullptr && m_Ld.m_Held) m_pGadgetMesh->SetVisible(m_Record.m_bAlwaysShow);
  // 2: the equipment.
  UpdateGadgetMesh();
  // Needs the instance and clip indices that UpdateGadgetMesh has just brought up to date; in the
  // other order a new mesh would be played with the old mesh's indices.
  UpdateGadgetGraphical();
  // 3: what the logic marked.
  if (m_bApplyPlacement) {
    m_bApplyPlacement = false;
    ApplyPlacement();
  }
  if (m_bRestartAllClips) {
    m_bRestartAllClips = false;
    RestartAllClips();
  }
  // 4: the body, the tints and team colour, then where it stands.
  UpdateActionGraphical();
  UpdateTints();
  const Data& d = m_Ld;
  m_pMesh->SetPosition(XVector3f{d.m_MeshPos[0], d.m_MeshPos[1], d.m_MeshPos[2]}, false);
  return fDelay;
}

// The plunger and the equipment hang on the creature's mesh, so they are detached and released
// before the base class gives that mesh up.
void ZarnPoser::ReleaseGraphics() {
  RemovePlunger();
  if (m_pGadgetMesh != nullptr && m_pGadgetMesh->GetOwner() != nullptr)
    m_pGadgetMesh->GetOwner()->DetachChild(m_pGadgetMesh);
  ZarnPoserMeshLocal::Release(m_pGadgetMesh);
  ZarnPoserCore::ReleaseGraphics();
  // No pose number equals -1, so the next UpdateGadgetMesh does its full work, even if the pose
  // shown is the same as before.
  m_iMeshShownPose = -1;
  m_uShownResourceHash = 0;
  for (int32_t& i : m_aiGadgetMeshClips) i = kInvalidAnimID;
  for (int32_t& i : m_aiHatMeshClips) i = kInvalidAnimID;
  m_aiTailClip[0] = m_aiTailClip[1] = m_iTeamClip = kInvalidAnimID;
  m_bFirstGraphicalRun = true;
}

void ZarnPoser::UpdateGadgetMesh() {
  const Data& d = m_Ld;
  // Most frames end here. The comparison is made in signed 64 bits, which keeps the -1 of
  // ReleaseGraphics apart from a 32-bit pose number of all ones.
  if (static_cast<int64_t>(d.m_ShownPose) == m_iMeshShownPose && !m_bRecordChanged) return;
  // Only a different resource costs the old instance. Two poses that name the same mesh keep it,
  // and a changed record then just has its clip indices looked up again.
  if (ZarnPoserMeshLocal::NameHash(m_Record.m_Resource) != m_uShownResourceHash) RemoveGadgetMesh();
  m_iMeshShownPose = d.m_ShownPose;
  if (d.m_ShownPose == 0 || TweakCache::GetDatum(d.m_ShownPose) == nullptr) {
    // No block: no gadget clips play, none are known.
    ZeroGadgetMeshWeights();
    // Each clip is zeroed before its index is forgotten; the other way round, the weight on the
    // equipment's mesh could no longer be reached.
    for (uint32_t c = 0; c < kNumGadgetClips; ++c) {
      ZeroGadgetClip(c);
      m_aiGadgetMeshClips[c] = kInvalidAnimID;
    }
    RemoveGadgetMesh();
    m_uShownResourceHash = 0;
    m_bRecordChanged = false;
    return;
  }
  CreateGadgetMesh();
  // Cleared only after CreateGadgetMesh, which reads the flag to decide whether clip indices must
  // be looked up again.
  m_bRecordChanged = false;
}

void ZarnPoser::CreateGadgetMesh() {
  if (IsRoundEnding()) return;
  const PoseRecord& r = m_Record;
  const uint32_t uHash = ZarnPoserMeshLocal::NameHash(r.m_Resource);
  if (uHash != m_uShownResourceHash || m_bRecordChanged) {
    // The hash is stored before the creation is tried, so a resource that fails is reported once
    // and not tried again in every frame.
    m_uShownResourceHash = uHash;
    // Must run while m_aiGadgetMeshClips still holds the old indices; they are replaced at the end
    // of this block.
    ZeroGadgetMeshWeights();
    if (!r.m_Resource.empty() && m_pGadgetMesh == nullptr) {
      const char* pszLayer = r.m_MeshLayer.empty() ? kGameMidLayer : r.m_MeshLayer.c_str();
      m_pGadgetMesh = ZarnPoserMeshLocal::CreateInstance(r.m_Resource.c_str(), pszLayer);
      if (m_pGadgetMesh == nullptr) {
        ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh creation failed\"");
      } else if (m_pMesh->AttachChild(m_pGadgetMesh, r.m_AttachPoint.empty() ? nullptr
                                                                                 : r.m_AttachPoint.c_str()) < 0) {
        ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh attach failed\"");
        // A mesh that could not be attached is given up and the pointer becomes null, so the rest
        // of the class sees a creature without an equipment mesh.
        ZarnPoserMeshLocal::Release(m_pGadgetMesh);
      } else {
        ZarnPoserMeshLocal::SayHeldOnce(m_Ld.m_uZarnIndex, r.m_Resource, r.m_AttachPoint);
      }
    }
    XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
    // The same clip name can have a different index on each mesh. Those of the creature are in the
    // block; these are for the equipment's mesh, and they are all invalid when it does not exist.
    for (uint32_t c = 0; c < kNumGadgetClips; ++c)
      m_aiGadgetMeshClips[c] = r.m_Clips[c].empty() ? kInvalidAnimID
                                                    : ZarnPoserMeshLocal::FindOn(pGadget, r.m_Clips[c].c_str());
  }
  // A hat that goes with the equipment takes the head slot.
  PlaceHatMesh();
  // Repeats the rule from GraphicalUpdate, which ran before this instance existed and so could not
  // reach it.
  if (m_pGadgetMesh != nullptr && m_Ld.m_Held) m_pGadgetMesh->SetVisible(r.m_bAlwaysShow);
}

void ZarnPoser::PlaceHatMesh() {
  // Equipment without a hat leaves the head slot as it is. Otherwise the clip indices are looked
  // up after each placing, since the hat in the slot may be a new instance.
  if (m_Record.m_HatMesh.empty()) return;
  SetPersistentGadgetMesh(m_Record.m_HatMesh.c_str());
  FindHatClips();
}

void ZarnPoser::FindHatClips() {
  XMeshInstance* pHat = ZarnPoserMeshLocal::AsMesh(GetHatMeshInstance());
  for (uint32_t c = 0; c < kNumGadgetClips; ++c)
    m_aiHatMeshClips[c] = m_Record.m_Clips[c].empty() ? kInvalidAnimID
                                                      : ZarnPoserMeshLocal::FindOn(pHat, m_Record.m_Clips[c].c_str());
}

void ZarnPoser::RemoveGadgetMesh() {
  // The hat is tested apart from the mesh because either can be there without the other: if the
  // creation failed, the hat may still occupy the head slot.
  const bool bHat = m_astrAttachName[kSlot_Head] == kPersistentGadget;
  if (m_pGadgetMesh == nullptr && !bHat) return;
  if (m_pGadgetMesh != nullptr) {
    m_pGadgetMesh->SetVisible(false);
    ZarnPoserMeshLocal::SayLetGoOnce(m_Ld.m_uZarnIndex);
  }
  // The weights go first, while the hat is still in its slot and its indices are known; both are
  // given up below.
  ZeroGadgetMeshWeights();
  if (bHat) {
    // The held hat leaves the head slot first, so that what belongs there
    // (the saved head attachment or the vital hat) comes back.
    ReleasePersistentGadgetMesh();
    RefreshHeadAttachment();
  }
  for (int32_t& i : m_aiHatMeshClips) i = kInvalidAnimID;
  if (m_pGadgetMesh == nullptr) return;
  if (XResourceInstance* pOwner = m_pGadgetMesh->GetOwner()) {
    // A failed detach is only reported. The reference is released in any case, so m_pGadgetMesh is
    // null when this returns.
    if (pOwner->DetachChild(m_pGadgetMesh) < 0)
      ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh detach failed\"");
  }
  ZarnPoserMeshLocal::Release(m_pGadgetMesh);
}

// Hides without giving anything up: the instance, the clip indices and the hat's place in the head
// slot remain, so a later phase can show the equipment again without creating it. RemoveGadgetMesh
// is the one that gives them up.
void ZarnPoser::HideGadget() {
  if (m_pGadgetMesh != nullptr) {
    m_pGadgetMesh->SetVisible(false);
    ZarnPoserMeshLocal::SayLetGoOnce(m_Ld.m_uZarnIndex);
  }
  if (XResourceInstance* pHat = GetHatMeshInstance()) pHat->SetVisible(false);
  ZeroGadgetMeshWeights();
}

// Touches the equipment and its hat but not the creature's body; GraphicalUpdate and
// UpdateGadgetMesh let go of the body's gadget clips separately.
void ZarnPoser::ZeroGadgetMeshWeights() {
  for (uint32_t c = 0; c < kNumGadgetClips; ++c) {
    ZarnPoserMeshLocal::Play(m_pGadgetMesh, m_aiGadgetMeshClips[c], 0.0f, 0.0f);
    ZarnPoserMeshLocal::Play(GetHatMeshInstance(), m_aiHatMeshClips[c], 0.0f, 0.0f);
  }
}

void ZarnPoser::PlayCreatureClip(int32_t iClip, float fTime, float fWeight) {
  ZarnPoserMeshLocal::Play(m_pMesh, iClip, fTime, fWeight);
}

// One clip role is played on three meshes, the body, the equipment and the hat, each with its own
// index but with the same time and weight, so they stay in step. A mesh that lacks the clip is
// skipped by Play.
void ZarnPoser::PlayGadgetClip(uint32_t uClip, float fTime, float fWeight) {
  if (uClip >= kNumGadgetClips) return;
  PlayCreatureClip(m_Ld.m_GadgetClips[uClip], fTime, fWeight);
  ZarnPoserMeshLocal::Play(m_pGadgetMesh, m_aiGadgetMeshClips[uClip], fTime, fWeight);
  ZarnPoserMeshLocal::Play(GetHatMeshInstance(), m_aiHatMeshClips[uClip], fTime, fWeight);
}

void ZarnPoser::ZeroGadgetClip(uint32_t uClip) { PlayGadgetClip(uClip, 0.0f, 0.0f); }

// Turns the gadget phase into clip times and weights. The common steps come first and the switch
// last, so a phase can override them, for instance by hiding the mesh that was shown just above.
void ZarnPoser::UpdateGadgetGraphical() {
  const Data& d = m_Ld;
  const Slot& s = d.m_GadgetSlot;
  const uint32_t p = d.m_GadgetPhase;
  const float a = d.m_AimParam;
  // A clip of length 0 counts as over at once, since 0 < 0 is false; the phases then take their
  // ended branch in the first frame.
  const bool bBeforeEnd = s.m_fTime < s.m_fLength;
  // 1-2: the body's landing clips give way to the gadget; its mesh shows.
  if (p < 10) {
    PlayCreatureClip(m_aiBodyClip[kClip_Land], 0.0f, 0.0f);
    PlayCreatureClip(m_aiBodyClip[kClip_SkidToStand], 0.0f, 0.0f);
  }
  if (p != kLeftRight) ZeroGadgetClip(kLeftRight);
  // This clip was chosen by FindGadgetOverlayClip and exists on the equipment's mesh alone, so it
  // is played there directly and not through PlayGadgetClip.
  if (XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
      pGadget != nullptr && d.m_OverlayClipFound && d.m_OverlayClip >= 0 && pGadget->IsAnimationReady())
    pGadget->PlayAnimation(static_cast<uint32_t>(d.m_OverlayClip), d.m_OverlayClipTime, 1.0f);
  // Shown by default in each phase with equipment. This must precede the switch, where kFire may
  // hide the mesh again.
  if (p != kNoGadget && m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(true);
  if (p != kAwaitDraw && p != kNoGadget) PlaceHatMesh();
  // 3: the overlay.
  if (d.m_Overlay)
    PlayGadgetClip(kOverlay, d.m_OverlayTime, 1.0f);
  else
    ZeroGadgetClip(kOverlay);
  // 4: by phase.
  switch (p) {
    case kDraw:
      // While drawing, the other gadget clips are let go so that they do not mix in. Once the draw
      // is over, the first frame of the hold clip stands in until the phase changes.
      if (bBeforeEnd) {
        for (uint32_t c : {kHold, kHoldIdle, kAim, kPreFire, kFire, kPreLoop, kLoop}) ZeroGadgetClip(c);
        PlayGadgetClip(kDraw, s.m_fTime, 1.0f);
      } else {
        ZeroGadgetClip(kDraw);
        PlayGadgetClip(kHold, 0.0f, 1.0f);
      }
      break;
    case kHold: {
      PlayCreatureClip(m_aiBodyClip[kClip_Walk], 0.0f, 0.0f);
      // The aim eases from level to its real value over the first 0.2 of the ramp. With a = 0.9
      // and a ramp of 0.05, e is 0.25 and the clip time (0.225 + 0.375) * 2 = 1.2; from 0.2 on it
      // is 1.8. Level, 0.5, is time 1.
      const float e = std::fmin(std::fmax(d.m_AimRamp / 0.2f, 0.0f), 1.0f);
      PlayGadgetClip(kAim, (a * e + (1.0f - e) * 0.5f) * 2.0f, 1.0f);
      for (uint32_t c : {kDraw, kFire, kHoldIdle}) ZeroGadgetClip(c);
      PlayGadgetClip(kHold, s.m_fTime, 1.0f);
      ZarnPoserMeshLocal::Play(GetHatMeshInstance(), m_aiHatMeshClips[kHoldIdle], 0.0f, 0.0f);
      break;
    }
    case kHoldIdle:
      PlayGadgetClip(kHoldIdle, s.m_fTime, 1.0f);
      ZeroGadgetClip(kHold);
      ZeroGadgetClip(kDraw);
      // At weight 0 the aim clip has no part in the idle pose, though its time still follows the
      // aim.
      PlayGadgetClip(kAim, a * 2.0f, 0.0f);
      break;
    case kPreFire:
      // After the end nothing is written, so the last pose stands until the phase changes.
      if (bBeforeEnd) {
        PlayGadgetClip(kPreFire, s.m_fTime, 1.0f);
        PlayGadgetClip(kAim, a * 2.0f, 1.0f);
      }
      break;
    case kFire:
      if (bBeforeEnd || d.m_StayInFired) {
        if (d.m_FireMode == 4) {
          // In this mode the fire clip is posed by the aim, not by time, and fades into the aim
          // clip. At 0.2 of a length of 0.8, q is 0.25: aim has weight 0.25 and fire 0.75. The
          // length test avoids a division by zero, which m_StayInFired could otherwise reach.
          const float q = s.m_fLength > 0.0f ? s.m_fTime / s.m_fLength : 1.0f;
          PlayGadgetClip(kAim, a * 2.0f, q);
          PlayGadgetClip(kFire, a * 2.0f, 1.0f - q);
        } else {
          PlayGadgetClip(kFire, s.m_fTime, 1.0f);
          PlayGadgetClip(kAim, a * 2.0f, 1.0f);
        }
      } else {
        ZeroGadgetClip(kFire);
        PlayGadgetClip(kHold, 0.0f, 1.0f);
        // Comes after the hold clip is played, because HideGadget takes the weights off the
        // equipment's mesh; the body keeps its hold pose.
        if (d.m_FireMode == 2) HideGadget();
      }
      if (!d.m_ShowDuringFire && m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(false);
      break;
    case kPreLoop:
      PlayGadgetClip(kPreLoop, bBeforeEnd ? s.m_fTime : 0.0f, bBeforeEnd ? 1.0f : 0.0f);
      break;
    case kLoop:
      ZeroGadgetClip(kPreLoop);
      PlayGadgetClip(kLoop, s.m_fTime, 1.0f);
      PlayGadgetClip(kAim, a * 2.0f, 1.0f);
      break;
    case kLeftRight:
      if (bBeforeEnd) {
        // The previous phase may be negative or one without a clip, so its range is tested before
        // it is used as a clip number.
        if (d.m_PrevPhase >= 0 && d.m_PrevPhase < static_cast<int32_t>(kNumGadgetClips))
          ZeroGadgetClip(static_cast<uint32_t>(d.m_PrevPhase));
        PlayGadgetClip(kLeftRight, s.m_fTime, 1.0f);
      } else {
        ZeroGadgetClip(kLeftRight);
      }
      break;
    case kAwaitDraw:
      // The walk fades into the draw's first frame over the draw delay.
      if (d.m_WalkStop && m_pGadgetMesh != nullptr && bBeforeEnd) {
        // The two weights add up to 1. At 0.1 of a delay of 0.4, q is 0.75, so the walk keeps 0.75
        // and the draw clip has 0.25.
        const float q = s.m_fLength > 0.0f ? 1.0f - s.m_fTime / s.m_fLength : 1.0f;
        PlayCreatureClip(m_aiBodyClip[kClip_Walk], 0.0f, q);
        PlayGadgetClip(kDraw, 0.0f, 1.0f - q);
      }
      break;
    case kNoGadget:
      if (d.m_HoldWhileInvisible) {
        // The body holds the clip at time 0 and the equipment and hat at time 1, so
        // PlayGadgetClip, which gives all three the same time, cannot be used here.
        PlayCreatureClip(d.m_GadgetClips[kHold], 0.0f, 1.0f);
        ZarnPoserMeshLocal::Play(m_pGadgetMesh, m_aiGadgetMeshClips[kHold], 1.0f, 1.0f);
        ZarnPoserMeshLocal::Play(GetHatMeshInstance(), m_aiHatMeshClips[kHold], 1.0f, 1.0f);
      } else {
        for (uint32_t c = 0; c < kNumGadgetClips; ++c) ZeroGadgetClip(c);
        if (m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(false);
        // The hat is only hidden and keeps the head slot, so the team's own head attachment does
        // not come back until RemoveGadgetMesh.
        if (XResourceInstance* pHat = GetHatMeshInstance()) pHat->SetVisible(false);
      }
      break;
    default:
      break;
  }
}
