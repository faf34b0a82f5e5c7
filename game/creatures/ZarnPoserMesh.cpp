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
#include <mutex>
#include <set>
#include <string>

#include "game/creatures/ZarnPoser.h"
#include "game/equipment/TweakCache.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/render/MeshLocator.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xbase/StandardWrappers.h"

namespace ZarnPoserMeshLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("ZarnPoserMesh", iLine, pszText); }

uint32_t NameHash(const std::string& str) {
  uint32_t h = 2166136261u;
  for (const char c : str) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return str.empty() ? 0u : h;
}

XMeshInstance* AsMesh(XResourceInstance* p) {
  return (p != nullptr && p->GetResourceType() == kRDT_Mesh) ? static_cast<XMeshInstance*>(p) : nullptr;
}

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

void Release(XResourceInstance*& rp) {
  if (rp == nullptr) return;
  XResourceInstance* p = rp;
  rp = nullptr;
  p->Release();
}

// Each equipment mesh the first time a creature holds it, in the log.
void SayHeldOnce(uint32_t uZarn, const std::string& strResource, const std::string& strAttach) {
  static std::mutex s_Lock;
  static std::set<std::string> s_Said;
  const std::lock_guard<std::mutex> lock(s_Lock);
  if (s_Said.insert(strResource).second)
    MatchFlowLog("ZarnPoser: creature %u holds its %s at %s (said once)", uZarn, strResource.c_str(),
              strAttach.empty() ? "its root" : strAttach.c_str());
}

}  // namespace ZarnPoserMeshLocal

// ---- locators (logical) ----

void ZarnPoser::PlaceLocator(const XMatrix43f& mRest, float afOut[3]) const {
  MeshLocator::WorldPosition(m_Ld.m_MeshPos, m_Ld.m_MeshRot, m_Ld.m_MeshScale, mRest, afOut);
}

bool ZarnPoser::FindGadgetLocator(const char* pszLocator, XMatrix43f& rOut) const {
  // The equipment of the block's shown pose number, read from its "Poser"
  // block: the same after a restore as before it, whatever the gadget
  // phase.
  const QebScript::Datum* pBlock = m_Ld.m_ShownPose != 0 ? TweakCache::GetDatum(m_Ld.m_ShownPose) : nullptr;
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
  rOut.SetProduct(mInGadget, mAttach);
  return true;
}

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
  GetLocatorPosition(pszLocator, af);
  rX = af[0];
  rY = af[1];
  rZ = af[2];
}

void ZarnPoser::GetGadgetLocatorPosition(const char* pszLocator, float afOut[3]) const {
  afOut[0] = afOut[1] = afOut[2] = 0.0f;
  XMatrix43f mRest;
  if (FindGadgetLocator(pszLocator, mRest)) PlaceLocator(mRest, afOut);
}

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
  if (!IsInSimulation()) m_Ld.m_OverlayClipTime = t;
}

// ---- attaching other meshes (graphical) ----

bool ZarnPoser::AttachMesh(XResourceInstance* pInstance, const char* pszLocator) {
  if (pInstance == nullptr || pszLocator == nullptr) return false;
  XMatrix43f mUnused;
  const bool bOnGadget = m_pGadgetMesh != nullptr &&
                         MeshLocator::FindRestTransform(m_Record.m_Resource.c_str(), pszLocator, mUnused);
  XResourceInstance* pParent = bOnGadget ? m_pGadgetMesh : m_pZarnMesh;
  if (pParent == nullptr || (!bOnGadget && !MeshLocator::FindRestTransform(kZarnMesh, pszLocator, mUnused)))
    return false;
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  return pParent->AttachChild(pInstance, pszLocator) >= 0;
}

void ZarnPoser::DetachMesh(XResourceInstance* pInstance) {
  if (pInstance == nullptr) return;
  XResourceInstance* pOwner = pInstance->GetOwner();
  if (pOwner != nullptr && (pOwner == m_pZarnMesh || pOwner == m_pGadgetMesh)) pOwner->DetachChild(pInstance);
}

bool ZarnPoser::AttachToGadgetMesh(XResourceInstance* pInstance, const char* pszLocator) {
  if (m_pGadgetMesh == nullptr || pInstance == nullptr) return false;
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  const bool bDone = m_pGadgetMesh->AttachChild(pInstance, pszLocator) >= 0;
  if (!bDone) ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh attach failed\"");
  return bDone;
}

void ZarnPoser::DetachFromGadgetMesh(XResourceInstance* pInstance) {
  if (m_pGadgetMesh != nullptr && pInstance != nullptr && pInstance->GetOwner() == m_pGadgetMesh)
    m_pGadgetMesh->DetachChild(pInstance);
}

bool ZarnPoser::AttachMeshToCreature(BaseMesh* pMesh, const char* pszLocator, bool bCopyAnimations) {
  if (pMesh == nullptr || pMesh->GetInstance() == nullptr || m_pZarnMesh == nullptr) return false;
  if (bCopyAnimations) {
    static std::atomic<bool> s_bSaid{false};
    if (!s_bSaid.exchange(true))
      QebPrintf("ZarnPoser: an attached mesh cannot take the creature's animation state (no skeletal curves)\n");
  }
  XResourceInstance* pInstance = pMesh->GetInstance();
  if (pInstance->GetOwner() == m_pZarnMesh) return true;
  if (XResourceInstance* pOld = pInstance->GetOwner()) pOld->DetachChild(pInstance);
  const bool bDone = m_pZarnMesh->AttachChild(pInstance, pszLocator) >= 0;
  if (!bDone) ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"creature mesh attach failed\"");
  return bDone;
}

// ---- the graphical update ----

bool ZarnPoser::EnsureCreatureMesh() {
  if (m_pZarnMesh == nullptr) m_pZarnMesh = ZarnPoserMeshLocal::CreateInstance(kZarnMesh, kGameMidLayer);
  return m_pZarnMesh != nullptr;
}

void ZarnPoser::PlaceCreatureMesh() {
  const Data& d = m_Ld;
  m_pZarnMesh->SetPosition(XVector3f{d.m_MeshPos[0], d.m_MeshPos[1], d.m_MeshPos[2]}, false);
  m_pZarnMesh->SetRotation(XVector3f{d.m_MeshRot[0], d.m_MeshRot[1], d.m_MeshRot[2]}, false);
  m_pZarnMesh->SetScale(XVector3f{d.m_MeshScale[0], d.m_MeshScale[1], d.m_MeshScale[2]}, false);
  m_pZarnMesh->SetVisible(d.m_Visible != 0);
}

float ZarnPoser::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = ZarnPoserCore::GraphicalUpdate(fGraphicalTime);
  if (IsInSimulation() || !EnsureCreatureMesh()) return fDelay;
  PlaceCreatureMesh();
  UpdateGadgetMesh();
  UpdateGadgetGraphical();
  return fDelay;
}

void ZarnPoser::ReleaseGraphics() {
  ZarnPoserCore::ReleaseGraphics();
  if (m_pGadgetMesh != nullptr && m_pGadgetMesh->GetOwner() != nullptr)
    m_pGadgetMesh->GetOwner()->DetachChild(m_pGadgetMesh);
  ZarnPoserMeshLocal::Release(m_pGadgetMesh);
  ZarnPoserMeshLocal::Release(m_pZarnMesh);
  m_iMeshShownPose = -1;
  m_uShownResourceHash = 0;
  for (int32_t& i : m_aiGadgetMeshClips) i = kInvalidAnimID;
}

void ZarnPoser::UpdateGadgetMesh() {
  const Data& d = m_Ld;
  if (static_cast<int64_t>(d.m_ShownPose) == m_iMeshShownPose && !m_bRecordChanged) return;
  if (ZarnPoserMeshLocal::NameHash(m_Record.m_Resource) != m_uShownResourceHash) RemoveGadgetMesh();
  m_iMeshShownPose = d.m_ShownPose;
  if (d.m_ShownPose == 0 || TweakCache::GetDatum(d.m_ShownPose) == nullptr) {
    // No block: no gadget clips play, none are known.
    ZeroGadgetMeshWeights();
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
  m_bRecordChanged = false;
}

void ZarnPoser::CreateGadgetMesh() {
  if (IsRoundEnding()) return;
  const PoseRecord& r = m_Record;
  const uint32_t uHash = ZarnPoserMeshLocal::NameHash(r.m_Resource);
  if (uHash != m_uShownResourceHash || m_bRecordChanged) {
    m_uShownResourceHash = uHash;
    ZeroGadgetMeshWeights();
    if (!r.m_Resource.empty() && m_pGadgetMesh == nullptr) {
      const char* pszLayer = r.m_MeshLayer.empty() ? kGameMidLayer : r.m_MeshLayer.c_str();
      m_pGadgetMesh = ZarnPoserMeshLocal::CreateInstance(r.m_Resource.c_str(), pszLayer);
      if (m_pGadgetMesh == nullptr) {
        ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh creation failed\"");
      } else if (m_pZarnMesh->AttachChild(m_pGadgetMesh, r.m_AttachPoint.empty() ? nullptr
                                                                                 : r.m_AttachPoint.c_str()) < 0) {
        ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh attach failed\"");
        ZarnPoserMeshLocal::Release(m_pGadgetMesh);
      } else {
        ZarnPoserMeshLocal::SayHeldOnce(m_Ld.m_uZarnIndex, r.m_Resource, r.m_AttachPoint);
      }
    }
    XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
    for (uint32_t c = 0; c < kNumGadgetClips; ++c) {
      uint32_t uIndex = 0;
      m_aiGadgetMeshClips[c] = (pGadget != nullptr && !r.m_Clips[c].empty() &&
                                pGadget->FindAnimation(r.m_Clips[c].c_str(), &uIndex) >= 0)
                                   ? static_cast<int32_t>(uIndex)
                                   : kInvalidAnimID;
    }
  }
  if (m_pGadgetMesh != nullptr && m_Ld.m_Held) m_pGadgetMesh->SetVisible(r.m_bAlwaysShow);
}

void ZarnPoser::RemoveGadgetMesh() {
  if (m_pGadgetMesh == nullptr) return;
  m_pGadgetMesh->SetVisible(false);
  ZeroGadgetMeshWeights();
  if (XResourceInstance* pOwner = m_pGadgetMesh->GetOwner()) {
    if (pOwner->DetachChild(m_pGadgetMesh) < 0)
      ZarnPoserMeshLocal::Report(__LINE__, "SUCCEEDED(hRes) && \"gadget mesh detach failed\"");
  }
  ZarnPoserMeshLocal::Release(m_pGadgetMesh);
}

void ZarnPoser::HideGadget() {
  if (m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(false);
  ZeroGadgetMeshWeights();
}

void ZarnPoser::ZeroGadgetMeshWeights() {
  XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
  if (pGadget == nullptr || !pGadget->IsAnimationReady()) return;
  for (const int32_t iClip : m_aiGadgetMeshClips)
    if (iClip >= 0) pGadget->PlayAnimation(static_cast<uint32_t>(iClip), 0.0f, 0.0f);
}

void ZarnPoser::PlayCreatureClip(int32_t iClip, float fTime, float fWeight) {
  XMeshInstance* pZarn = ZarnPoserMeshLocal::AsMesh(m_pZarnMesh);
  if (pZarn != nullptr && iClip >= 0 && pZarn->IsAnimationReady())
    pZarn->PlayAnimation(static_cast<uint32_t>(iClip), fTime, fWeight);
}

void ZarnPoser::PlayGadgetClip(uint32_t uClip, float fTime, float fWeight) {
  if (uClip >= kNumGadgetClips) return;
  PlayCreatureClip(m_Ld.m_GadgetClips[uClip], fTime, fWeight);
  XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
  const int32_t iOwn = m_aiGadgetMeshClips[uClip];
  if (pGadget != nullptr && iOwn >= 0 && pGadget->IsAnimationReady())
    pGadget->PlayAnimation(static_cast<uint32_t>(iOwn), fTime, fWeight);
}

void ZarnPoser::ZeroGadgetClip(uint32_t uClip) { PlayGadgetClip(uClip, 0.0f, 0.0f); }

void ZarnPoser::UpdateGadgetGraphical() {
  const Data& d = m_Ld;
  const Slot& s = d.m_GadgetSlot;
  const uint32_t p = d.m_GadgetPhase;
  const float a = d.m_AimParam;
  const bool bBeforeEnd = s.m_fTime < s.m_fLength;
  // 1-2: the body's landing clips give way to the gadget; its mesh shows.
  if (p < 10) {
    PlayCreatureClip(m_aiBodyClip[kClip_Land], 0.0f, 0.0f);
    PlayCreatureClip(m_aiBodyClip[kClip_SkidToStand], 0.0f, 0.0f);
  }
  if (p != kLeftRight) ZeroGadgetClip(kLeftRight);
  if (XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
      pGadget != nullptr && d.m_OverlayClipFound && d.m_OverlayClip >= 0 && pGadget->IsAnimationReady())
    pGadget->PlayAnimation(static_cast<uint32_t>(d.m_OverlayClip), d.m_OverlayClipTime, 1.0f);
  if (p != kNoGadget && m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(true);
  // 3: the overlay.
  if (d.m_Overlay)
    PlayGadgetClip(kOverlay, d.m_OverlayTime, 1.0f);
  else
    ZeroGadgetClip(kOverlay);
  // 4: by phase.
  switch (p) {
    case kDraw:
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
      const float e = std::fmin(std::fmax(d.m_AimRamp / 0.2f, 0.0f), 1.0f);
      PlayGadgetClip(kAim, (a * e + (1.0f - e) * 0.5f) * 2.0f, 1.0f);
      for (uint32_t c : {kDraw, kFire, kHoldIdle}) ZeroGadgetClip(c);
      PlayGadgetClip(kHold, s.m_fTime, 1.0f);
      break;
    }
    case kHoldIdle:
      PlayGadgetClip(kHoldIdle, s.m_fTime, 1.0f);
      ZeroGadgetClip(kHold);
      ZeroGadgetClip(kDraw);
      PlayGadgetClip(kAim, a * 2.0f, 0.0f);
      break;
    case kPreFire:
      if (bBeforeEnd) {
        PlayGadgetClip(kPreFire, s.m_fTime, 1.0f);
        PlayGadgetClip(kAim, a * 2.0f, 1.0f);
      }
      break;
    case kFire:
      if (bBeforeEnd || d.m_StayInFired) {
        if (d.m_FireMode == 4) {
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
        const float q = s.m_fLength > 0.0f ? 1.0f - s.m_fTime / s.m_fLength : 1.0f;
        PlayCreatureClip(m_aiBodyClip[kClip_Walk], 0.0f, q);
        PlayGadgetClip(kDraw, 0.0f, 1.0f - q);
      }
      break;
    case kNoGadget:
      if (d.m_HoldWhileInvisible) {
        PlayCreatureClip(d.m_GadgetClips[kHold], 0.0f, 1.0f);
        XMeshInstance* pGadget = ZarnPoserMeshLocal::AsMesh(m_pGadgetMesh);
        if (pGadget != nullptr && m_aiGadgetMeshClips[kHold] >= 0 && pGadget->IsAnimationReady())
          pGadget->PlayAnimation(static_cast<uint32_t>(m_aiGadgetMeshClips[kHold]), 1.0f, 1.0f);
      } else {
        for (uint32_t c = 0; c < kNumGadgetClips; ++c) ZeroGadgetClip(c);
        if (m_pGadgetMesh != nullptr) m_pGadgetMesh->SetVisible(false);
      }
      break;
    default:
      break;
  }
}
