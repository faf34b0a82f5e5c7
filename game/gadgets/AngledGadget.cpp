/*
 * Runs an angle-aimed gadget as a state machine: UpdateGadget calls the handler of the current
 * state once per tick, and the handlers move on through AdvanceState or SetState. Mesh work is
 * kept apart from that logic. Select, ShowMuzzleFlash, Deselect and PostRestoreSnapshot only set
 * bits in m_GraphicsRequests, and GraphicalUpdate carries them out on a later frame, so SetUp must
 * have read the mesh names by then. The state, the deadlines and the muzzle's vehicle index live
 * in m_AngLd, which is validated, restored and checksummed together with the base class's block. A
 * simulation's copy requests no mesh work.
 */
#include "game/gadgets/AngledGadget.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/creatures/ZarnPoser.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/StatsMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/SceneScriptMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshInstance.h"

static const GUID CLSID_AngledGadget = {0x7A1C3E52, 0x9B04, 0x4D6F, {0x8E, 0x21, 0x5C, 0x3B, 0x9A, 0x0D, 0x4F, 0x16}};
static const QebClassInfo s_AngledGadgetInfo = {"AngledGadget", 0, sizeof(AngledGadget), &CLSID_AngledGadget,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AngledGadget::c_class(&s_AngledGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<AngledGadget>,
                                   kCategoryEntity, nullptr);

AngledGadget::AngledGadget() {
  m_AngLd.m_State = kDead;
  m_AngLd.m_LaunchTime = m_AngLd.m_ResetTime = m_AngLd.m_ShutdownTime = 0.0f;
  m_AngLd.m_MuzzleVehicle = -1;
}

// Puts the logical block back to the constructor's values and forgets the mesh names and ring
// position, so that the next Select finds the kDead state it insists on.
void AngledGadget::Initialize() {
  m_AngLd.m_State = kDead;
  m_AngLd.m_LaunchTime = m_AngLd.m_ResetTime = m_AngLd.m_ShutdownTime = 0.0f;
  m_AngLd.m_MuzzleVehicle = -1;
  m_CartridgeRing = 0;
  m_strMuzzleMesh.clear();
  m_strMuzzleLocator.clear();
  m_strCartridgeMesh.clear();
  m_strCartridgeLocator.clear();
  SetState(nullptr, kDead);
  BaseGadget::Initialize();
}

float AngledGadget::LogicUpdate(float fLogicalTime) {
  BaseGadget::LogicUpdate(fLogicalTime);
  return 0.0f;  // every tick
}

// A virtual call made in a destructor resolves to this class's own ReleaseGraphics, which also
// runs the base's.
AngledGadget::~AngledGadget() { ReleaseGraphics(); }

void AngledGadget::ReleaseGraphics() {
  BaseGadget::ReleaseGraphics();
  ReleaseShotMesh(m_Muzzle);
  for (ShotMesh& r : m_aCartridges) ReleaseShotMesh(r);
}

// The record's pointer is cleared before the instance is let go, so a second call finds null and
// does nothing. The instance leaves its parent before the reference is dropped, so the parent
// keeps no child this record has given up. The locator name is left alone, which LoadShotMesh
// relies on.
void AngledGadget::ReleaseShotMesh(ShotMesh& rMesh) {
  rMesh.m_bLoaded = false;
  rMesh.m_strMesh.clear();
  if (XResourceInstance* p = rMesh.m_pInstance) {
    rMesh.m_pInstance = nullptr;
    if (XResourceInstance* pOwner = p->GetOwner()) pOwner->DetachChild(p);
    p->Release();
  }
}

// Answers false only when an instance could not be created. True can also mean that there is
// nothing to show, so users of the record must test m_bLoaded and not this result. With an empty
// name an older instance may stay in the record, but m_bLoaded stays false and ShowShotMeshes
// passes it over.
bool AngledGadget::LoadShotMesh(ShotMesh& rMesh, const std::string& strMesh, const std::string& strLocator) {
  rMesh.m_strLocator = strLocator;
  rMesh.m_bLoaded = false;
  if (strMesh.empty()) return true;
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  // Nothing is drawn without a started manager: no mesh, no fault.
  if (pGrm == nullptr || !pGrm->IsInitialised()) return true;
  // Another equipment of the same kind may name another mesh: the old
  // instance goes and the named one is made.
  if (rMesh.m_pInstance != nullptr && rMesh.m_strMesh != strMesh) ReleaseShotMesh(rMesh);
  if (rMesh.m_pInstance == nullptr) {
    XResourceInstance* p = nullptr;
    const HRESULT hRes = pGrm->CreateInstance(strMesh.c_str(), p, SceneLayerNames[kShotMeshLayer], false);
    if (hRes < 0 || p == nullptr) {
      // A failed call may still have handed back an instance, which would leak if it were not
      // released here.
      if (p != nullptr) p->Release();
      Report(__LINE__, "((HRESULT)(hRes) >= 0)");
      return false;
    }
    rMesh.m_pInstance = p;
    rMesh.m_strMesh = strMesh;
  }
  // A new or reused instance waits hidden until ShowShotMeshes plays and reveals it.
  rMesh.m_pInstance->SetVisible(false);
  rMesh.m_bLoaded = true;
  return true;
}

namespace AngledGadgetLocal {

// The first muzzle mesh hung on a creature, named in the log once.
void SayOnce(const std::string& strMesh, const std::string& strLocator) {
  // The exchange sets the flag and returns its old value in one step, so only one caller ever sees
  // false, even with several threads.
  static std::atomic<bool> s_bSaid{false};
  if (!s_bSaid.exchange(true))
    MatchFlowLog("AngledGadget: the muzzle mesh %s hangs at the %s of its owner (said once)", strMesh.c_str(),
              strLocator.c_str());
}

// Plays the mesh's "Go" from its start.
void PlayGo(XResourceInstance* p) {
  // The static_cast below is valid only for mesh resources, so other types are turned away first.
  if (p == nullptr || p->GetResourceType() != kRDT_Mesh) return;
  auto* pMesh = static_cast<XMeshInstance*>(p);
  uint32_t uGo = 0;
  int32_t iHandle = -1;
  if (pMesh->FindAnimation("Go", &uGo) >= 0) pMesh->ScheduleAnimation(uGo, &iHandle, 1.0f, 0.0f, 0.0f, false, false);
}

}  // namespace AngledGadgetLocal

void AngledGadget::ShowShotMeshes() {
  // The shot leaves a vehicle's mesh when the gadget fires from one, else
  // the owner creature's.
  BaseMesh* pVehicleMesh = nullptr;
  if (m_AngLd.m_MuzzleVehicle != -1) {
    VehicleMan* pVehicles = VehicleMan::GetInstance();
    BaseVehicle* pVehicle = pVehicles != nullptr ? pVehicles->GetVehicle(m_AngLd.m_MuzzleVehicle, -1) : nullptr;
    pVehicleMesh = pVehicle != nullptr ? pVehicle->GetCurrentMesh() : nullptr;
  }
  // The creature's poser is looked up only when no vehicle is named, so a shot from a vehicle
  // never hangs its flash on the creature.
  ZarnPoser* pPoser = m_AngLd.m_MuzzleVehicle == -1 ? GetOwnerPoser() : nullptr;
  if (m_Muzzle.m_bLoaded && m_Muzzle.m_pInstance != nullptr) {
    if (pVehicleMesh != nullptr && pVehicleMesh->GetInstance() != nullptr)
      pVehicleMesh->AttachMeshInstance(m_Muzzle.m_pInstance, m_Muzzle.m_strLocator.c_str());
    else if (pPoser != nullptr && pPoser->AttachMesh(m_Muzzle.m_pInstance, m_Muzzle.m_strLocator.c_str()))
      AngledGadgetLocal::SayOnce(m_strMuzzleMesh, m_Muzzle.m_strLocator);
    AngledGadgetLocal::PlayGo(m_Muzzle.m_pInstance);
    m_Muzzle.m_pInstance->SetVisible(true);
  }
  // Cartridges take turns, so a quick second shot uses another instance while the earlier one may
  // still be playing.
  ShotMesh& rCartridge = m_aCartridges[m_CartridgeRing];
  if (rCartridge.m_bLoaded && rCartridge.m_pInstance != nullptr) {
    float afAt[3] = {0.0f, 0.0f, 0.0f};
    if (pVehicleMesh != nullptr)
      pVehicleMesh->GetLocatorPosition(rCartridge.m_strLocator.c_str(), afAt);
    else if (pPoser != nullptr)
      pPoser->GetLocatorPosition(rCartridge.m_strLocator.c_str(), afAt);
    // The cartridge is placed once at the locator's position and not attached, so it does not
    // follow the gun as the attached muzzle mesh does.
    rCartridge.m_pInstance->SetPosition(XVector3f{afAt[0], afAt[1], afAt[2]}, false);
    AngledGadgetLocal::PlayGo(rCartridge.m_pInstance);
    rCartridge.m_pInstance->SetVisible(true);
    // The ring moves on only when a cartridge was really shown, and wraps to 0 after the last
    // slot.
    m_CartridgeRing = (m_CartridgeRing + 1) % kNumCartridges;
  }
}

// With bDetachMuzzle the muzzle is also taken off its parent, and only loaded records are touched.
// Without it every existing instance is hidden, loaded or not, and the muzzle stays attached.
void AngledGadget::HideShotMeshes(bool bDetachMuzzle) {
  if (m_Muzzle.m_pInstance != nullptr && (m_Muzzle.m_bLoaded || !bDetachMuzzle)) {
    if (bDetachMuzzle) {
      if (ZarnPoser* pPoser = GetOwnerPoser())
        pPoser->DetachMesh(m_Muzzle.m_pInstance);
      else if (XResourceInstance* pOwner = m_Muzzle.m_pInstance->GetOwner())
        pOwner->DetachChild(m_Muzzle.m_pInstance);
    }
    m_Muzzle.m_pInstance->SetVisible(false);
  }
  // All cartridges are loaded from the same mesh name, so the first record's flag speaks for the
  // whole ring.
  if (!bDetachMuzzle || m_aCartridges[0].m_bLoaded)
    for (ShotMesh& r : m_aCartridges)
      if (r.m_pInstance != nullptr) r.m_pInstance->SetVisible(false);
  m_CartridgeRing = 0;
}

// The requests of the logic tick, carried out by the next frame.
float AngledGadget::GraphicalUpdate(float fTime) {
  BaseGadget::GraphicalUpdate(fTime);
  if ((m_GraphicsRequests & kGfx_Load) != 0) {
    // A record that cannot be made leaves the requests for the next frame.
    if (!LoadShotMesh(m_Muzzle, m_strMuzzleMesh, m_strMuzzleLocator)) return 0.0f;
    // A cartridge already made from the named mesh is kept and hidden.
    for (ShotMesh& r : m_aCartridges)
      if (!LoadShotMesh(r, m_strCartridgeMesh, m_strCartridgeLocator)) return 0.0f;
  }
  // The order matters when several requests meet in one frame: meshes are loaded before they are
  // shown, and hiding comes last, so a shot shown and hidden between two frames ends up hidden.
  if ((m_GraphicsRequests & kGfx_ShowShot) != 0) ShowShotMeshes();
  if ((m_GraphicsRequests & kGfx_Hide) != 0) HideShotMeshes(true);
  if ((m_GraphicsRequests & kGfx_HideAll) != 0) HideShotMeshes(false);
  // Reached only when all loading succeeded. After a failed load the show and hide bits wait along
  // with the load bit.
  m_GraphicsRequests = 0;
  return 0.0f;
}

void AngledGadget::PostRestoreSnapshot() {
  BaseGadget::PostRestoreSnapshot();
  // Shown meshes and the ring position are not part of the restored block, so whatever was on
  // screen before the restore is hidden.
  if (!IsInSimulation()) m_GraphicsRequests |= kGfx_HideAll;
}

void AngledGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  ReadTweakBool("AllowAimBetweenShots", m_bAllowAimBetweenShots);
  ReadTweakValue("WeaponResetDelay", m_fWeaponResetDelay);
  ReadTweakBool("HideOnCompletion", m_bHideOnCompletion);
  ReadTweakValue("WeaponShutdownDelay", m_fWeaponShutdownDelay);
  // The mesh names are optional: a kind without them shows no mesh.
  const QebScript::Datum* pGadget = GetGadgetDatum();
  std::string* const apOut[4] = {&m_strMuzzleMesh, &m_strMuzzleLocator, &m_strCartridgeMesh, &m_strCartridgeLocator};
  const char* const apszNames[2] = {"MuzzleQeb", "CartridgeQeb"};
  // i / 2 picks the name and i % 2 the field: i = 3 builds "CartridgeQeb.Locator" and fills
  // m_strCartridgeLocator. Each string is cleared first, so a missing key leaves it empty and not
  // holding the previous equipment's text.
  for (int32_t i = 0; i < 4; ++i) {
    char szKey[64];
    std::snprintf(szKey, sizeof(szKey), (i % 2) == 0 ? "%s.Mesh" : "%s.Locator", apszNames[i / 2]);
    const char* pszText = nullptr;
    apOut[i]->clear();
    if (pGadget != nullptr && SUCCEEDED(QebScript::AsText(pGadget, szKey, pszText)) && pszText != nullptr)
      *apOut[i] = pszText;
  }
}

void AngledGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  // A wrong starting state is only reported; the gadget is made ready all the same.
  if (GetState() != kDead) Report(__LINE__, "GetState() == kDead && \"Invalid initial state - handle this\"");
  SetState(pParams, kReady);
  m_AngLd.m_LaunchTime = m_AngLd.m_ResetTime = m_AngLd.m_ShutdownTime = 0.0f;
  if (!IsInSimulation()) {
    // Assigned, not or-ed: requests still pending from an earlier selection are dropped.
    m_GraphicsRequests = kGfx_Load;
    LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Gadget);
  }
}

void AngledGadget::Deselect(GadgetParams* pParams) {
  // Completion is signalled while the state is still kFiring, before kDead replaces it.
  if (GetState() == kFiring) OnCompletion();
  SetState(pParams, kDead);
  if (!IsInSimulation()) m_GraphicsRequests |= kGfx_Hide;
  BaseGadget::Deselect(pParams);
}

void AngledGadget::OnTurnEnding() {
  const int32_t s = GetState();
  // Only these three states are cut short. Others, such as kFiring or kReset, run on past this
  // call.
  if (s == kReady || s == kStartTargeting || s == kDeploying) SetState(nullptr, kDead);
}

void AngledGadget::SetState(GadgetParams* pParams, int32_t iState) {
  m_AngLd.m_State = iState;
  if (iState == kDeploying) ResetInputs();
  // The deadline is fixed on entry: a delay of 0.5 entered at time 12 gives 12.5. Without params
  // the deadline is the delay alone.
  if (iState == kShutdown) m_AngLd.m_ShutdownTime = m_fWeaponShutdownDelay + (pParams != nullptr ? pParams->m_Time : 0.0f);
}

void AngledGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) SetState(&rParams, kWaitForPayload);
  // The state is read once, so a state entered by a handler gets its own handler on the next tick
  // at the earliest.
  switch (GetState()) {
    case kDead:
      break;
    case kReady:
      UpdateOwnerPose(rParams);
      if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_FirePermitted)) UpdateReady(rParams);
      break;
    case kStartTargeting:
      UpdateStartTargeting(rParams);
      break;
    case kTargeting:
      UpdateTargeting(rParams);
      break;
    case kTargetChosen:
      UpdateTargetChosen(rParams);
      break;
    case kDeploying:
      UpdateDeploying(rParams);
      break;
    case kPowerUp:
      // A chained sub-gadget never powers up.
      if (IsChainedSubGadget())
        SetState(&rParams, kFiring);
      else
        UpdatePowerUp(rParams);
      break;
    case kFiring:
      UpdateFiring(rParams);
      break;
    case kWaitForPayload:
      UpdateWaitForPayload(rParams);
      break;
    case kReset:
      UpdateReset(rParams);
      break;
    case kShutdown:
      UpdateShutdown(rParams);
      break;
    default:
      Report(__LINE__, "0 && \"Invalid Angle Gadget State.\"");
      break;
  }
  // Set after the switch, so the flag shows the state this tick ended in: a chained sub-gadget
  // leaving kPowerUp raises it before UpdateFiring has run once.
  rParams.m_StateFlags.Set(6, GetState() == kFiring);
}

void AngledGadget::UpdateReady(GadgetParams& rParams) { UpdateOwnerPose(rParams); }
void AngledGadget::UpdateStartTargeting(GadgetParams& rParams) { UpdateOwnerPose(rParams); }
void AngledGadget::UpdateTargeting(GadgetParams& rParams) { UpdateOwnerPose(rParams); }

void AngledGadget::UpdateTargetChosen(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  if ((GetInputState(kInput_Fire) & 0x18) != 0) {
    // The inputs are cleared before the state advances, so the press that confirmed the target is
    // not read again by the next state.
    ResetInputs();
    AdvanceState(&rParams);
  }
}

void AngledGadget::UpdateDeploying(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  AimStep(rParams);
}

void AngledGadget::UpdatePowerUp(GadgetParams& rParams) {
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
  UpdateOwnerPose(rParams);
  AimStep(rParams);
}

void AngledGadget::UpdateFiring(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  // Without m_bAllowAimBetweenShots the aim stays frozen here, though UpdateReset still steps it
  // during the delay.
  if (m_bAllowAimBetweenShots) AimStep(rParams);
}

void AngledGadget::UpdateWaitForPayload(GadgetParams& rParams) { AdvanceState(&rParams); }

void AngledGadget::UpdateReset(GadgetParams& rParams) {
  AimStep(rParams);
  // Inclusive: a shot finished at time 10 with a delay of 2 ends its wait on the tick at 12.
  // OnDelayElapsed runs before the state advances.
  if (rParams.m_Time >= m_AngLd.m_ResetTime) {
    m_AngLd.m_ResetTime = 0.0f;
    OnDelayElapsed();
    AdvanceState(&rParams);
  }
}

void AngledGadget::UpdateShutdown(GadgetParams& rParams) {
  // Strictly later, unlike UpdateReset: even with a zero delay the gadget stays in kShutdown until
  // time has moved past the moment of entry. OnCompletion runs after the state has advanced.
  if (rParams.m_Time > m_AngLd.m_ShutdownTime) {
    m_AngLd.m_ShutdownTime = 0.0f;
    AdvanceState(&rParams);
    OnCompletion();
  }
}

void AngledGadget::FinishFiring(GadgetParams& rParams) {
  if (!IsInSimulation())
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->AddShotFired(1);
  // Set before AdvanceState below, so the deadline is already in place when UpdateReset first
  // compares against it.
  m_AngLd.m_ResetTime = rParams.m_Time + m_fWeaponResetDelay;
  // The shot count and turn timer belong to the real match, so a simulated shot must not touch
  // them.
  if (!IsInSimulation()) {
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
      if (!CanDeployAgain()) pTurn->SetGadgetBusy(true);
      pTurn->SetTurnTimerRunning(true);
    }
  }
  AdvanceState(&rParams);
  if (m_bHideOnCompletion) ResetOwnerPose();
}

void AngledGadget::ShowMuzzleFlash(GadgetParams& rParams) {
  if (IsInSimulation()) return;
  // Keeps the firing vehicle for the next frame's ShowShotMeshes; -1 stands for the owner
  // creature.
  m_AngLd.m_MuzzleVehicle = rParams.m_VehicleIndex;
  m_GraphicsRequests |= kGfx_ShowShot;
}

// ---- logical data ----

bool AngledGadget::IsValidData(const AngledData& d) {
  // Finite deadlines matter because a comparison with NaN is false, which would hold the gadget in
  // kReset or kShutdown for good. The vehicle index is bounded because ShowShotMeshes later looks
  // a vehicle up by it.
  return d.m_State >= kDead && d.m_State < kNumStates && std::isfinite(d.m_LaunchTime) &&
         std::isfinite(d.m_ResetTime) && std::isfinite(d.m_ShutdownTime) && d.m_MuzzleVehicle >= -1 &&
         d.m_MuzzleVehicle < kMaxVehiclesCreated;
}

// The own block comes first and the base's follows at kOwnDataSize, the same order RestoreData
// reads. Both are copied into locals, so pIn needs no particular alignment.
bool AngledGadget::IsValidChain(const uint8_t* pIn) {
  AngledData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(own) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(AngledGadget, BaseGadget, m_AngLd)

uint32_t AngledGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "AngledGadget", &m_AngLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string AngledGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  // Offsets past the own block are rebased for the base class: kOwnDataSize + 4 becomes its offset
  // 4.
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void AngledGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  // The base's text goes last, matching the order of the blocks in the data.
  strOut = FlowData::ChecksumText(&m_AngLd, kOwnDataSize) + strBase;
}
