/*
 * Turns a list of absolute bullet times into waits between bullets and draws a beam for each shot
 * on top of what DirectFireGadget does. Select reads the list and the beam settings,
 * GetFirstBulletDelay and GetBulletDelay then hand out the waits in order, and FireBullet
 * stretches the next mesh of the ring along the aim. The cursors into both lists live in
 * m_TimedLd, which is saved, restored and checksummed ahead of the base block. They must therefore
 * move alike in the real match and in a simulation, though a simulation has no meshes.
 */
#include "game/gadgets/TimedDirectFireGadget.h"

#include <cmath>
#include <cstring>

#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/StrikeSupport.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/TaskManager.h"

static const GUID CLSID_TimedDirectFireGadget = {
    0xA2951F7B, 0x423C, 0x4975, {0xBD, 0xE0, 0xBF, 0xA4, 0xAD, 0x08, 0xB3, 0xB3}};
static const QebClassInfo s_TimedDirectFireGadgetInfo = {"TimedDirectFireGadget", 0, sizeof(TimedDirectFireGadget),
                                                         &CLSID_TimedDirectFireGadget, &g_GameUnit, 0, 0, 0, nullptr,
                                                         nullptr};
XEntityClass TimedDirectFireGadget::c_class(&s_TimedDirectFireGadgetInfo, &DirectFireGadget::c_class,
                                            &QebCreateTracked<TimedDirectFireGadget>, kCategoryEntity, nullptr);

TimedDirectFireGadget::TimedDirectFireGadget() { m_TimedLd.m_NextDelay = m_TimedLd.m_NextBeam = 0; }

void TimedDirectFireGadget::Initialize() {
  DirectFireGadget::Initialize();
  m_strBeamMesh.clear();
  if (IsInSimulation()) return;
  // Slots that already hold a mesh are kept, so a second Initialize adds no further children.
  for (BaseMesh*& pBeam : m_apBeams)
    if (pBeam == nullptr)
      pBeam = StrikeSupport::CreateChildMesh(this, "TimedDirectFireGadget beam", "FAILED to create beam mesh");
}

// Times 0.5, 0.8, 0.6, 1.0 give the delays 0.5, 0.3, 0, 0.2: the early 0.6 leaves fLast at 0.8,
// and the next delay is counted from there. No delay is negative, and the result has one entry for
// each time.
std::vector<float> TimedDirectFireGadget::DelaysFromTimes(const float* pTimes, uint32_t uCount) {
  std::vector<float> delays;
  delays.reserve(uCount);
  float fLast = 0.0f;
  for (uint32_t i = 0; i < uCount; ++i) {
    // A time that is no number, or earlier than the one before, fires at once.
    const float f = std::isfinite(pTimes[i]) ? pTimes[i] : fLast;
    delays.push_back(f > fLast ? f - fLast : 0.0f);
    fLast = f > fLast ? f : fLast;
  }
  return delays;
}

void TimedDirectFireGadget::Select(GadgetParams* pParams) {
  DirectFireGadget::Select(pParams);
  // The list is optional: without it (or when it cannot be read) the
  // deployment fires no bullet.
  float afTimes[kMaxBulletTimes] = {};
  uint32_t uCount = 0;
  if (FindTweakChild("BulletTimes") == nullptr || !ReadTweakArray("BulletTimes", uCount, afTimes, kMaxBulletTimes))
    uCount = 0;
  m_Delays = DelaysFromTimes(afTimes, uCount);
  // Both cursors start over with the new list, since an index into the old one means nothing here.
  m_TimedLd.m_NextDelay = 0;
  m_TimedLd.m_NextBeam = 0;
  ReadTweakText("BeamMesh", m_strBeamMesh);
  ReadTweakValue("BeamMeshLength", m_fBeamMeshLength);
  // The names and the length are read before this return because FireBullet tests the mesh name in
  // a simulation too.
  if (IsInSimulation()) return;
  m_iBeamAnim = -1;
  for (BaseMesh* pBeam : m_apBeams) {
    if (pBeam == nullptr) continue;
    if (m_strBeamMesh.empty()) {
      if (pBeam->HasMeshInstance()) pBeam->RecreateMeshInstance();
      continue;
    }
    pBeam->SetResourceName(m_strBeamMesh.c_str());
    pBeam->SetLayer(kBeamLayer);
    // One id serves the whole ring; once a mesh has supplied it, the others are not asked.
    if (m_iBeamAnim == -1) m_iBeamAnim = pBeam->GetAnimID(kBeamAnim);
  }
}

void TimedDirectFireGadget::Deselect(GadgetParams* pParams) {
  DirectFireGadget::Deselect(pParams);
  for (BaseMesh* pBeam : m_apBeams)
    if (pBeam != nullptr) pBeam->SetVisible(false);
}

void TimedDirectFireGadget::UpdateGadget(GadgetParams& rParams) {
  DirectFireGadget::UpdateGadget(rParams);
  if (m_strBeamMesh.empty()) return;
  // A beam stays only while its clip runs.
  for (BaseMesh* pBeam : m_apBeams) {
    if (pBeam == nullptr || !pBeam->IsVisible()) continue;
    // With no known clip id a beam counts as finished and is hidden in the next update.
    const bool bRunning = m_iBeamAnim != -1 && pBeam->IsAnimationPlaying(m_iBeamAnim) &&
                          pBeam->GetAnimationTimeRemaining(m_iBeamAnim) > 0.0f;
    if (!bRunning) pBeam->SetVisible(false);
  }
}

float TimedDirectFireGadget::GetFirstBulletDelay() {
  // An empty list has no first delay: the deployment fires no bullet.
  m_TimedLd.m_NextDelay = 1;
  return m_Delays.empty() ? 0.0f : m_Delays[0];
}

// Past the end it gives 0 and leaves the cursor alone, so the cursor stays within the limit of 256
// that RestoreData checks.
float TimedDirectFireGadget::GetBulletDelay() {
  const uint32_t i = m_TimedLd.m_NextDelay;
  if (i >= m_Delays.size()) return 0.0f;
  m_TimedLd.m_NextDelay = i + 1;
  return m_Delays[i];
}

void TimedDirectFireGadget::FireBullet(GadgetParams& rParams) {
  DirectFireGadget::FireBullet(rParams);
  if (m_strBeamMesh.empty()) return;
  // The beam runs from the barrel to what the aim meets now.
  XVector2f dir{0.0f, 1.0f};
  // Without an aim helper the angle is 0 and the direction stays straight up.
  const float fAngle =
      m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &dir) : 0.0f;
  const XVector2f barrel = GetBarrelEnd();
  const float fDistance = GetAimDistance(rParams, barrel, dir);
  // Each bullet's beam takes the next of the sixteen beam meshes.
  BaseMesh* pBeam = m_apBeams[m_TimedLd.m_NextBeam];
  // The ring moves on before the simulation check: m_NextBeam is part of the checksummed data and
  // must not depend on whether a mesh exists.
  m_TimedLd.m_NextBeam = (m_TimedLd.m_NextBeam + 1) % kNumBeams;
  if (IsInSimulation() || pBeam == nullptr) return;
  constexpr float kPi = 3.14159265358979323846f;
  // A length of 0 in the data would divide by zero, so 1 stands in for it.
  const float fUnit = m_fBeamMeshLength != 0.0f ? m_fBeamMeshLength : 1.0f;
  // A distance of 300 with a mesh length of 100 gives an x scale of -3.
  pBeam->SetScale(-fDistance / fUnit, 1.0f, 0.01f);
  pBeam->SetPosition(barrel.x, barrel.y, 0.0f);
  // The roll around the beam comes from the logical stream, drawn in the
  // logic tick of the real match only.
  pBeam->SetRotation(QebLogicalRandomFloat() * kPi, 0.0f, -(fAngle + 90.0f) * kPi / 180.0f);
  pBeam->SetVisible(true);
  const int32_t iAnim = pBeam->PlayAnimationByName(kBeamAnim, 1.0f, false, false, 0.0f, 2, 0);
  if (iAnim != BaseMesh::kInvalidAnimID) {
    // The ring reuses meshes, so the clip of an earlier shot may still be under way on this one;
    // the restart makes the new beam begin at its start.
    pBeam->RestartAnimation(iAnim);
    m_iBeamAnim = iAnim;
  }
  float fPulse = 0.0f;
  if (ReadTweakValue("PulseSize", fPulse))
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->SetPulseSize(fPulse);
}

FLOW_DATA_DEFINE_CHAIN(TimedDirectFireGadget, DirectFireGadget, m_TimedLd)

uint32_t TimedDirectFireGadget::RestoreData(const uint8_t* pIn) {
  // The incoming bytes are checked in a copy, own block and base chain both, before a member is
  // written. On a refusal the full size is returned, so the caller steps over the whole record and
  // the gadget keeps its state.
  TimedData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // m_NextBeam indexes m_apBeams directly in FireBullet, so 16 or more would read past the ring.
  if (own.m_NextBeam >= kNumBeams || own.m_NextDelay > kMaxBulletTimes ||
      !DirectFireGadget::IsValidChain(pIn + kOwnDataSize))
    return GetDataSize();
  FlowData::Restore(this, "TimedDirectFireGadget", &m_TimedLd, pIn, kOwnDataSize);
  return kOwnDataSize + DirectFireGadget::RestoreData(pIn + kOwnDataSize);
}

std::string TimedDirectFireGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets 0 to 7 belong to this class; the base gets the rest counted from its own start, so 8
  // becomes 0.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return DirectFireGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void TimedDirectFireGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  DirectFireGadget::GetChecksumText(strBase);
  // Own block first, then the base text, in the order RestoreData reads them.
  strOut = FlowData::ChecksumText(&m_TimedLd, kOwnDataSize) + strBase;
}
