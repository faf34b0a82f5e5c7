/*
 * Carries a gadget through the life its kinds share. SetUp reads the tweak datum, Select binds an
 * owner and opens the input, UpdateGadget runs the tick, OnDeployed and OnCompletion bracket a
 * use, and Deselect lets owner and input go. The lasting state sits in the plain block m_Ld, which
 * is snapshotted and checksummed as bytes; datum pointers stay outside it and are found again from
 * a stored hash. Replay, pose and camera work is skipped for a simulation's copy, so one class
 * serves live play and the AI's trials. A chained gadget is updated from inside its parent's
 * update and can take its parent's place.
 */
#include "game/gadgets/BaseGadget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/ai/AISimulationManager.h"
#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/TweakCache.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/ZarnHUDGadgetIcon.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/teams/TeamLogic.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XColor.h"

inline constexpr GUID CLSID_BaseGadget = {
    0x04E747A1, 0x11A2, 0x4463, {0xA8, 0x5F, 0x46, 0x1C, 0x03, 0x7D, 0xBB, 0xAC}};

static const QebClassInfo s_BaseGadgetInfo = {
    "BaseGadget", 0, sizeof(BaseGadget), &CLSID_BaseGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseGadget::c_class(&s_BaseGadgetInfo, &BaseEntity::c_class, &QebCreateTracked<BaseGadget>,
                                 kCategoryEntity, nullptr);

namespace BaseGadgetLocal {
// The position in this table is the input's index, and g_ChannelMap is built over it in the same
// order: index 0 is ZarnFireWeapon and index 6 is FuseNext. A name moved or inserted here shifts
// the meaning of the indices passed to GetInputState and SetInputValue.
const char* const kInputNames[BaseGadget::kNumInputs] = {
    "ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown", "FuseNext"};
GadgetChannelMap g_ChannelMap(kInputNames, BaseGadget::kNumInputs);
const char* const kLinkName = "BaseGadget";
// For this equipment SetUp leaves the turn's retreat time and the sounds' events alone, and
// TallyDeployment takes no ammunition and records no shot.
constexpr int32_t kEquipNothing = 35;
constexpr int32_t kTrailLayer = 3;
// The equipment whose aim and fuse are not remembered for the creature.
constexpr int32_t kEquipSpecialNoRemember = 126;
// The array reference of five characters admits four letters and the terminator, so a tag of the
// wrong length does not compile.
constexpr uint32_t FourCC(const char (&s)[5]) { return TrackableTag(s); }
// A name the datum may lack: into the output only when the datum holds it
// as text (the output keeps what it held otherwise).
bool ReadNameInto(const QebScript::Datum* pDatum, const char* pszKey, std::string& strOut) {
  const char* pszText = nullptr;
  // The tests run left to right and stop at the first that fails: a null datum is never
  // dereferenced, and a missing key never gets as far as the text conversion.
  if (pDatum == nullptr || pDatum->Find(pszKey) == nullptr || FAILED(QebScript::AsText(pDatum, pszKey, pszText)) ||
      pszText == nullptr)
    return false;
  strOut = pszText;
  return true;
}
void ReadNamesInto(const QebScript::Datum* pDatum,
                   std::initializer_list<std::pair<const char*, std::string*>> names) {
  // The result of each read is dropped on purpose: a missing name leaves its own string alone and
  // the names after it are still read.
  for (const auto& [pszKey, pOut] : names) ReadNameInto(pDatum, pszKey, *pOut);
}
std::string ReadName(const QebScript::Datum* pDatum, const char* pszKey) {
  // Starts empty and stays so when the name is missing. SetUp hands that empty name on to the
  // sounds, which clears the event of the equipment before.
  std::string strName;
  ReadNameInto(pDatum, pszKey, strName);
  return strName;
}
void ReadFlagInto(const QebScript::Datum* pDatum, const char* pszKey, bool& bOut) {
  // Converted into a local first, so a failed conversion cannot disturb the caller's default.
  bool bValue = false;
  if (pDatum != nullptr && pDatum->Find(pszKey) != nullptr && SUCCEEDED(QebScript::ToBool(pDatum, pszKey, bValue)))
    bOut = bValue;
}
// The HUD's gadget icon, when the HUD is up.
void HideGadgetIcon() {
  if (ZarnHUDMan* pHUD = ZarnHUDMan::GetInstance(); pHUD != nullptr && pHUD->GetGadgetIcon() != nullptr)
    pHUD->GetGadgetIcon()->SetVisible(false);
}
void ShowGadgetIcon(int32_t iEquip) {
  if (ZarnHUDMan* pHUD = ZarnHUDMan::GetInstance(); pHUD != nullptr && pHUD->GetGadgetIcon() != nullptr) {
    // The equipment is set before the icon is shown, so it does not appear with the picture of an
    // earlier one.
    pHUD->GetGadgetIcon()->SetEquip(iEquip);
    pHUD->GetGadgetIcon()->SetVisible(true);
  }
}
}  // namespace BaseGadgetLocal

// Gives the block its "none" values: -1 for indices and handles, kEquipNone for equipment, and
// kNumGadgetKinds for the chained gadget, which GetChainedGadget turns into a null pointer. Code
// elsewhere compares with exactly these values, so a new field needs a "none" that its readers
// test for.
BaseGadget::BaseGadget() {
  EnableDeferredSuspend();
  SetSuspendPropagates();
  GadgetData& d = m_Ld;
  d.m_Input.Clear();
  d.m_InputLinkKey = -1;
  d.m_Flags = 0;
  d.m_EquipID = kEquipNone;
  d.m_EquipTweak = 0;
  d.m_PoserTweak = 0;
  d.m_TeamIndex = -1;
  d.m_UnitIndex = -1;
  d.m_SetUpEquipID = kEquipNone;
  d.m_Reserved[0] = -1;
  d.m_Reserved[1] = 0;
  d.m_VehicleIndex = -1;
  d.m_ChainedGadgetID = kNumGadgetKinds;
  d.m_DeploymentCount = 0;
  d.m_DeploymentLimit = 0;
  d.m_PayloadsExpected = d.m_PayloadsCreated = d.m_PayloadsDestroyed = d.m_LiveCount = 0;
  for (int32_t& h : d.m_LiveHandles) h = -1;
  d.m_HelperSetUpPending = 0;
  d.m_TrackX = d.m_TrackY = 0.0f;
  d.m_LastAimX = d.m_LastAimY = 0.0f;
  const ExplosionDesc explosion;
  // The explosion is kept in the block as raw bytes so that it travels with the snapshot.
  // GetExplosionDesc and its siblings copy the bytes back into a real ExplosionDesc before use.
  std::memcpy(d.m_Explosion, &explosion, sizeof(d.m_Explosion));
  d.m_TrailStarted = 0;
  d.m_ChainWindowOpen = 0;
  d.m_AimPoseRefresh = 0;
  d.m_TrailHandle = -1;
  for (RandLatch& r : d.m_Rands) {
    r.m_Ready = 0;
    r.m_Value = 0.0f;
  }
  d.m_ActivityHandle = -1;
  d.m_ReplayStartPending = 0;
  d.m_ReplayX = d.m_ReplayY = 0.0f;
  d.m_ReplayMarkPending = 0;
  d.m_OwnerCollisionID = -1;
}

// The input link holds a plain pointer to this object, so it has to go before the object does.
// OnRemoved does the same for a gadget taken out of play in the ordinary way.
BaseGadget::~BaseGadget() { UnregisterInput(); }

// Files a failed check under the object's class name. Callers are written to go on afterwards: a
// check that must stop the work returns by itself, as in StartReplay, while SetHelpers reports and
// then assigns all the same.
void BaseGadget::Report(int32_t iLine, const char* pszExpr) const {
  const std::string strClass = FlowData::ClassName(const_cast<BaseGadget*>(this));
  QebAssertFailed(strClass.c_str(), iLine, pszExpr);
}

// Clears the requests and handles that must not outlive an earlier use, then joins the input tree
// and makes the sounds. The simulation id has to be set before this runs, because UnregisterInput
// skips a gadget that has one and would leave the link made here in place.
void BaseGadget::Initialize() {
  BaseEntity::Initialize();
  m_pWatcher = nullptr;
  m_Ld.m_TrailHandle = -1;
  m_Ld.m_TrailStarted = 0;
  m_Ld.m_HelperSetUpPending = 0;
  m_Ld.m_ReplayStartPending = 0;
  m_Ld.m_ReplayMarkPending = 0;
  m_Ld.m_ReplayX = m_Ld.m_ReplayY = 0.0f;
  // Kinds draw their debug shapes while the option is on (off without it).
  bool bDebug = false;
  m_bDebugDrawing = SUCCEEDED(GameOptions::GetBool("LandscapeObjectDebug", bDebug)) && bDebug;
  // Simulation copies never join the input tree.
  if (!IsInSimulation())
    LogicalGuiInput::RegisterLink(BaseGadgetLocal::kLinkName, m_Ld.m_InputLinkKey,
                                        &BaseGadget::OnBaseGuiInput, this);
  // The deployment and hold sounds; a simulation plays none.
  if (!IsInSimulation()) {
    // Made with an empty event name and only when absent, so running Initialize again keeps the
    // sounds. SetUp gives the real name; until then PlayDeploymentSound and Select find the name
    // empty and play nothing.
    if (m_pDeploymentSound == nullptr) m_pDeploymentSound = BaseSound::Create("", this).Get();
    if (m_pHoldSound == nullptr) m_pHoldSound = BaseSound::Create("", this).Get();
  }
}

// Undoes the RegisterLink of Initialize with the same name and key. An id of -1 means the gadget
// belongs to no simulation.
void BaseGadget::UnregisterInput() {
  if (m_SimulationID == -1)
    LogicalGuiInput::UnregisterLink(BaseGadgetLocal::kLinkName, m_Ld.m_InputLinkKey);
}

// The link goes first, so no input event can reach the gadget while the base class takes it out.
void BaseGadget::OnRemoved() {
  UnregisterInput();
  BaseEntity::OnRemoved();
}

float BaseGadget::LogicUpdate(float fLogicalTime) {
  // The turn's instant replay: a pending start begins its recording where
  // the gadget was used, a pending mark notes the owner's place now. The
  // marks are the replay manager's; without one none is sent.
  GadgetData& d = m_Ld;
  if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && !IsInSimulation()) {
    if (d.m_ReplayStartPending != 0) {
      pReplay->AddEvent(ReplaySeg::kType_GadgetFired, d.m_ReplayX, d.m_ReplayY, 0, 0);
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetShotRecorded(true);
    }
    // Sent after the start event, so when both are pending in one tick the recording holds the use
    // before its first shot. The start carries the place saved by StartReplay, the mark the place
    // tracked now.
    if (d.m_ReplayMarkPending != 0)
      pReplay->AddEvent(ReplaySeg::kType_GadgetFirstShot, d.m_TrackX, d.m_TrackY, 0, 0);
  }
  // Cleared even when there was no replay manager or the gadget is a simulation's: a request is
  // sent at most once and is never kept for a manager that turns up later.
  d.m_ReplayStartPending = 0;
  d.m_ReplayMarkPending = 0;
  return BaseEntity::LogicUpdate(fLogicalTime);
}

// Only notes the request; the next LogicUpdate sends it. The place is copied now because the owner
// may have moved by then.
void BaseGadget::StartReplay() {
  if (IsInSimulation()) {
    Report(__LINE__, "!IsInSimulation()");
    return;
  }
  m_Ld.m_ReplayStartPending = 1;
  m_Ld.m_ReplayX = m_Ld.m_TrackX;
  m_Ld.m_ReplayY = m_Ld.m_TrackY;
}

// Hands over the helpers the kind works with. One of them may be null, and the methods here test
// for that before each use. A second call is reported, but the new pointers still replace the old.
void BaseGadget::SetHelpers(TargetHelper* pTarget, FuseTimeHelper* pFuse, AimAngleHelper* pAim) {
  if (m_pTargetHelper != nullptr) Report(__LINE__, "m_TargetHelper == 0");
  if (m_pFuseTimeHelper != nullptr) Report(__LINE__, "m_FuseTimeHelper == 0");
  if (m_pAimAngleHelper != nullptr) Report(__LINE__, "m_AimAngleHelper == 0");
  m_pTargetHelper = pTarget;
  m_pFuseTimeHelper = pFuse;
  m_pAimAngleHelper = pAim;
}

void BaseGadget::SetZarnSelectHelper(ZarnSelectHelper* pHelper) {
  if (m_pZarnSelectHelper != nullptr) Report(__LINE__, "m_ZarnSelectHelper == 0");
  m_pZarnSelectHelper = pHelper;
}

// Marks the gadget as a simulation's copy for good: there is no way back to -1 here. The id also
// selects the world in which GetOwner and GetOwnerPhysicsMan look things up.
void BaseGadget::SetSimulationID(int32_t iSimID) {
  if (m_SimulationID != -1) Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  if (iSimID == -1) Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

// ---- owner ----

int32_t BaseGadget::GetOwnerZarnIndex() const {
  // The owner is stored as a team and a unit within it, and turned into a creature index on each
  // call. Without TeamLogic the answer is -1, which callers read as no creature.
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  return pTeams != nullptr ? pTeams->GetZarnIndex(m_Ld.m_TeamIndex, m_Ld.m_UnitIndex) : -1;
}

DestructibleEntity* BaseGadget::GetOwner() const {
  // A vehicle wins when both kinds of owner are set, which SetOwnerFromParams can do for a
  // creature in a vehicle. The entity is looked up afresh on each call, so no pointer that a
  // snapshot could make stale is kept.
  if (m_Ld.m_VehicleIndex != -1) return GadgetEntityScan::FindVehicle(m_Ld.m_VehicleIndex, m_SimulationID);
  if (TeamLogic::GetInstance() == nullptr) return nullptr;
  return GadgetEntityScan::FindZarn(GetOwnerZarnIndex(), m_SimulationID);
}

// With no owner it reports and returns the origin, which a caller cannot tell from a real place.
// The y is handed back as the entity gives it, without the change of sign UpdateGadget makes for
// the tracked position.
XVector2f BaseGadget::GetOwnerPosition() const {
  DestructibleEntity* pOwner = GetOwner();
  if (pOwner == nullptr) {
    Report(__LINE__, "!\"BaseGadget with no owner set\"");
    return XVector2f{0.0f, 0.0f};
  }
  const CollisionVec2 at = pOwner->GetPosition();
  return XVector2f{at.x, at.y};
}

int32_t BaseGadget::GetOwnerAlliance() const {
  DestructibleEntity* pOwner = GetOwner();
  return pOwner != nullptr ? pOwner->GetAlliance() : -1;
}

PhysicsMan* BaseGadget::GetOwnerPhysicsMan() const { return GadgetEntityScan::GetPhysicsMan(m_SimulationID); }

// Expects team and unit to be unset still, so a vehicle has to be named before a creature. Indices
// from -1 to kMaxVehiclesCreated - 1 are taken, -1 meaning no vehicle; any other is reported and
// the old index stays.
void BaseGadget::SetOwnerVehicle(int32_t iVehicle) {
  if (m_Ld.m_TeamIndex != -1) Report(__LINE__, "m_Ld.m_TeamIndex.Get() == kInvalidObjIndex");
  if (m_Ld.m_UnitIndex != -1) Report(__LINE__, "m_Ld.m_UnitIndex.Get() == kInvalidObjIndex");
  if (iVehicle < -1 || iVehicle >= kMaxVehiclesCreated) {
    Report(__LINE__, "VehicleIndex < kMaxVehiclesCreated");
    return;
  }
  m_Ld.m_VehicleIndex = iVehicle;
}

void BaseGadget::SetOwnerFromParams(GadgetParams& rParams) {
  // Comes before the early return, so the outputs are reset on each call and not just on the one
  // that finds an owner.
  rParams.ResetOutput();
  // An owner once set holds until Deselect clears it. A change of creature in the params does not
  // move a selected gadget to somebody else.
  if (m_Ld.m_TeamIndex != -1 || m_Ld.m_VehicleIndex != -1) return;
  // The vehicle goes first because SetOwnerVehicle reports a team or unit that is already set.
  if (rParams.m_VehicleIndex != -1) SetOwnerVehicle(rParams.m_VehicleIndex);
  if (rParams.m_CreatureIndex != -1) {
    if (rParams.m_Input.m_CurrentTeamIndex == -1)
      Report(__LINE__, "pParams->m_Input.m_CurrentTeamIndex != kInvalidObjIndex");
    if (rParams.m_Input.m_CurrentUnitIndex == -1)
      Report(__LINE__, "pParams->m_Input.m_CurrentUnitIndex != kInvalidObjIndex");
    m_Ld.m_TeamIndex = rParams.m_Input.m_CurrentTeamIndex;
    m_Ld.m_UnitIndex = rParams.m_Input.m_CurrentUnitIndex;
  }
}

uint32_t BaseGadget::GetPayloadID() const { return EquipEnum::GetPayloadID(m_Ld.m_EquipID); }

// ---- tweak data ----

bool BaseGadget::ReadTweakValue(const char* pszName, float& fOut) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(QebScript::ToNumber(m_pGadgetDatum, pszName, fOut))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakUInt(const char* pszName, uint32_t& uOut) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(QebScript::ToNumber(m_pGadgetDatum, pszName, uOut))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakBool(const char* pszName, bool& bOut) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(QebScript::ToBool(m_pGadgetDatum, pszName, bOut))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakVector(const char* pszName, XVector2f& vOut) {
  if (m_pGadgetDatum == nullptr) return false;
  XVector2f v = vOut;  // a half-read vector never reaches the member
  if (SUCCEEDED(QebScript::ToVector(m_pGadgetDatum, pszName, v))) {
    vOut = v;
    return true;
  }
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakColour(const char* pszName, XColor4f& cOut) {
  if (m_pGadgetDatum == nullptr) return false;
  // Read into a copy for the same reason as in ReadTweakVector: a colour that fails half-way must
  // not reach the member.
  XColor4f c = cOut;
  if (SUCCEEDED(QebScript::ToColour(m_pGadgetDatum, pszName, c))) {
    cOut = c;
    return true;
  }
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

namespace BaseGadgetLocal {

// Reads into a copy so that a list with an unreadable element leaves the
// caller's elements and count as they were.
template <class Element>
HRESULT ReadArray(const QebScript::Datum* pDatum, const char* pszName, uint32_t& uCount, Element* pValues,
                  uint32_t uLimit) {
  // Filled from the caller's array, so pValues must point at uLimit readable elements, not just at
  // room for the ones expected.
  std::vector<Element> read(pValues, pValues + uLimit);
  uint32_t uRead = 0;
  const HRESULT hr = QebScript::ToArray(pDatum, pszName, uRead, read.data(), uLimit);
  if (FAILED(hr)) return hr;
  // Copies back just what was read. With a limit of 4 and a list of 2, elements 0 and 1 are
  // replaced, elements 2 and 3 keep their values, and the count becomes 2.
  std::copy(read.begin(), read.begin() + uRead, pValues);
  uCount = uRead;
  return hr;
}

}  // namespace BaseGadgetLocal

// uCount is purely an output; the capacity comes in uLimit. When the read fails, count and
// elements both stay as they were, so a caller's defaults remain usable.
bool BaseGadget::ReadTweakArray(const char* pszName, uint32_t& uCount, uint32_t* pValues, uint32_t uLimit) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(BaseGadgetLocal::ReadArray(m_pGadgetDatum, pszName, uCount, pValues, uLimit))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakArray(const char* pszName, uint32_t& uCount, float* pValues, uint32_t uLimit) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(BaseGadgetLocal::ReadArray(m_pGadgetDatum, pszName, uCount, pValues, uLimit))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakArray(const char* pszName, uint32_t& uCount, XVector3f* pValues, uint32_t uLimit) {
  if (m_pGadgetDatum == nullptr) return false;
  if (SUCCEEDED(BaseGadgetLocal::ReadArray(m_pGadgetDatum, pszName, uCount, pValues, uLimit))) return true;
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

// Returns null without a report, so a kind can test for an optional entry that the ReadTweak
// methods would complain about.
const QebScript::Datum* BaseGadget::FindTweakChild(const char* pszName) const {
  return m_pGadgetDatum != nullptr ? m_pGadgetDatum->Find(pszName) : nullptr;
}

// Unlike its siblings it reports a missing Gadget datum too. SetUp reads three texts through it,
// so setting up equipment without that table files three reports.
bool BaseGadget::ReadTweakText(const char* pszName, std::string& strOut) {
  const char* pszText = nullptr;
  if (m_pGadgetDatum != nullptr && SUCCEEDED(QebScript::AsText(m_pGadgetDatum, pszName, pszText)) &&
      pszText) {
    strOut = pszText;
    return true;
  }
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

bool BaseGadget::ReadTweakIndex(const char* pszName, int32_t& iOut,
                                std::initializer_list<const char*> names) {
  if (m_pGadgetDatum == nullptr) return false;
  uint32_t uIndex = 0;
  if (SUCCEEDED(QebScript::ToIndex(m_pGadgetDatum, pszName, uIndex, names))) {
    iOut = static_cast<int32_t>(uIndex);
    return true;
  }
  Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

// ---- set-up, select, deselect ----

void BaseGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  GadgetData& d = m_Ld;
  d.m_EquipID = iEquip;
  d.m_SetUpEquipID = iEquip;
  m_pEquipDatum = pEquipDatum;
  m_pGadgetDatum = pEquipDatum != nullptr ? pEquipDatum->FindChild("Gadget") : nullptr;
  m_pPostProcessDatum = pEquipDatum != nullptr ? pEquipDatum->FindChild("PostProcess") : nullptr;
  // The hash stands in the block for the datum, because a pointer would mean nothing after a
  // snapshot is restored. Zero means no datum, and PostRestoreSnapshot looks the others up again.
  d.m_EquipTweak = static_cast<int32_t>(pEquipDatum != nullptr ? TweakCache::GetHash(pEquipDatum) : 0);
  const QebScript::Datum* pPoser = pEquipDatum != nullptr ? pEquipDatum->FindChild("Poser") : nullptr;
  d.m_PoserTweak = static_cast<int32_t>(pPoser != nullptr ? TweakCache::GetHash(pPoser) : 0);

  // Zeroed first, so an unread limit becomes 0 and not the last equipment's. At 0 the gadget
  // cannot deploy, since CanDeploy asks for a count below the limit.
  d.m_DeploymentLimit = 0;
  ReadTweakUInt("DeploymentLimit", d.m_DeploymentLimit);
  d.m_DeploymentCount = 0;

  float fRetreat = 0.0f;
  ReadTweakValue("RetreatTime", fRetreat);
  // Exactly 0 asks for the match's default, while a negative time means none at all. With a
  // default of 5, an entry of 0 gives 5 and an entry of -1 gives 0.
  if (fRetreat == 0.0f && MatchSpec::IsAlive())
    fRetreat = static_cast<float>(MatchSpec::GetDefaultRetreatTimeSecs());
  m_fRetreatTime = fRetreat > 0.0f ? fRetreat : 0.0f;
  if (iEquip != BaseGadgetLocal::kEquipNothing && !IsInSimulation()) {
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetRetreatTime(m_fRetreatTime);
    // A sound still playing keeps its event until it ends.
    if (m_pHoldSound != nullptr && !m_pHoldSound->IsPlaying())
      m_pHoldSound->SetSoundID(BaseGadgetLocal::ReadName(m_pGadgetDatum, "EquipSound").c_str());
    if (m_pDeploymentSound != nullptr && !m_pDeploymentSound->IsPlaying())
      m_pDeploymentSound->SetSoundID(BaseGadgetLocal::ReadName(m_pGadgetDatum, "DeploymentSound").c_str());
  }

  // The fuse helper starts at the fuse the current creature used last.
  if (m_pFuseTimeHelper != nullptr) {
    const UISettings* pSettings = UISettings::GetInstance();
    // Missing settings and a negative remembered fuse both start the helper at 0; the test also
    // keeps a negative number from turning into a huge unsigned one.
    const int32_t iFuse = pSettings != nullptr ? pSettings->GetFuseSetting() : 0;
    m_pFuseTimeHelper->Select(m_pGadgetDatum, iFuse > 0 ? static_cast<uint32_t>(iFuse) : 0u);
  }
  // And the aim helper at the aim it used last.
  if (m_pAimAngleHelper != nullptr) {
    const UISettings* pSettings = UISettings::GetInstance();
    m_pAimAngleHelper->Select(m_pGadgetDatum, pSettings != nullptr ? pSettings->GetAimAngle() : 0.0f);
  }

  bool bAutoSelect = false;
  ReadTweakBool("AutoSelectNextTurn", bAutoSelect);
  // Replaces two flags and keeps the rest. ChainedSub is dropped here, which is why
  // SetChainedGadget raises it after SetUp and not before.
  d.m_Flags = static_cast<uint8_t>((d.m_Flags & ~(kFlag_AutoSelectNextTurn | kFlag_ChainedSub)) |
                                   (bAutoSelect ? kFlag_AutoSelectNextTurn : 0));

  ReadTweakBool("CanDeployWhileJumping", m_bCanDeployWhileJumping);
  ReadTweakBool("CanDeployWhileWalking", m_bCanDeployWhileWalking);
  ReadTweakBool("CanDeployWhileFallingFast", m_bCanDeployWhileFallingFast);
  ReadTweakBool("CanDeployWhileFalling", m_bCanDeployWhileFalling);
  ReadTweakBool("CanDeployWhileInAir", m_bCanDeployWhileInAir);
  ReadTweakBool("WaitsForPayload", m_bWaitsForPayload);
  ReadTweakValue("TargetHelper.DeadzoneWidth", m_fDeadzoneWidth);
  ReadTweakValue("TargetHelper.DeadzoneHeight", m_fDeadzoneHeight);
  ReadTweakValue("TargetHelper.TrackingSpeed", m_fTrackingSpeed);
  // The index is stored as it comes and later compared with the kCompletion_ values, so these
  // names must stand in the order of that enum.
  ReadTweakIndex("OnCompletion", m_iCompletion,
                 {"RetreatTime", "EndOfTurn", "Deselect", "Nothing", "Reequip"});
  ReadTweakBool("StopDeploymentSound", m_bStopDeploymentSound);
  ReadTweakBool("AllowCancellingFire", m_bAllowCancellingFire);
  ReadTweakBool("StartReplayOnDeployment", m_bStartReplayOnDeployment);
  ReadTweakText("OnDeploymentZarnSays", m_strOnDeploymentSays);
  ReadTweakText("OnNoDamageZarnSays", m_strOnNoDamageSays);
  ReadTweakBool("StopDeploymentSoundWithKeyOff", m_bStopDeploymentSoundWithKeyOff);
  ReadTweakBool("StopDeploymentSoundOnReset", m_bStopDeploymentSoundOnReset);
  ReadTweakBool("UndeployWhenComplete", m_bUndeployWhenComplete);
  ReadTweakBool("AllowReEquipWhenOffGround", m_bAllowReEquipWhenOffGround);
  ReadTweakText("TrailEffect", m_strTrailEffect);
  // The offset is optional: it starts at zero, and Find keeps a missing entry from being treated
  // as a failed read. Infinite or undefined numbers are refused, as they would go straight into
  // the trail's position.
  m_fTrailOffsetX = m_fTrailOffsetY = 0.0f;
  if (XVector2f v{0.0f, 0.0f}; m_pGadgetDatum != nullptr && m_pGadgetDatum->Find("TrailOffset") != nullptr &&
                               SUCCEEDED(QebScript::ToVector(m_pGadgetDatum, "TrailOffset", v)) &&
                               std::isfinite(v.x) && std::isfinite(v.y)) {
    m_fTrailOffsetX = v.x;
    m_fTrailOffsetY = v.y;
  }
  ReadTweakBool("PlayDeploymentSpeechOnceOnly", m_bPlayDeploymentSpeechOnceOnly);
  ReadTweakBool("FallingDamageOnBlasted", m_bFallingDamageOnBlasted);
  ReadTweakBool("RequiresAimInterest", m_bRequiresAimInterest);
  ReadTweakBool("RequiresUseInterest", m_bRequiresUseInterest);
  ReadTweakBool("AllowTargetsInsideHiddenBuildings", m_bAllowTargetsInsideHiddenBuildings);

  // The gadget's own explosion, its push offset turned to y-down.
  ExplosionDesc explosion;
  // Built at 0, 0, so whatever m_X and m_Y hold afterwards is the datum's own offset from the
  // point of the blast. The lines below save it as the gadget's explosion offset.
  if (m_pGadgetDatum != nullptr) explosion.ConstructFromDatum(m_pGadgetDatum, 0.0f, 0.0f);
  explosion.m_PushYOffset = -explosion.m_PushYOffset;
  explosion.SetSimulationID(m_SimulationID);
  std::memcpy(d.m_Explosion, &explosion, sizeof(d.m_Explosion));
  m_fExplosionOffsetX = explosion.m_X;
  // Turned to y-up so that it can be added to a world position. An m_Y of -3 is stored as 3, and a
  // blast at world height 10 then goes to -(10 + 3) = -13 in the explosion's y-down system.
  m_fExplosionOffsetY = -explosion.m_Y;
  PlayEquipSound();
}

// Starts a use for an owner. The params may be null, as when SetChainedGadget selects a gadget
// whose team and unit it has already filled in; the owner lookup and the hold sound are then
// skipped.
void BaseGadget::Select(GadgetParams* pParams) {
  if (pParams != nullptr) SetOwnerFromParams(*pParams);
  Resume();
  // Makes the next UpdateOwnerPose refresh the pose, even if the poser already holds the same one.
  m_Ld.m_AimPoseRefresh = 1;
  // Zeroed so that the first update reports a changed aim unless the aim vector happens to be 0,
  // 0.
  m_Ld.m_LastAimX = m_Ld.m_LastAimY = 0.0f;
  m_Ld.m_Flags |= kFlag_Selected;
  // Left to the first UpdateGadget: the target helper starts from the tracked position, which is
  // not known here when the params are null.
  m_Ld.m_HelperSetUpPending = 1;
  if (pParams != nullptr) {
    // The hold sound starts afresh where the owner stands.
    if (m_pHoldSound != nullptr && !IsInSimulation() && m_pHoldSound->GetSoundID()[0] != '\0') {
      if (m_pHoldSound->IsPlaying()) m_pHoldSound->Stop(XSoundInstance::kStopFadeOut);
      m_pHoldSound->PlayAt(XVector2f{pParams->m_PosX, -pParams->m_PosY}, 0);
    }
    pParams->m_InputFlags.Set(GadgetParams::kInput_HiddenTargets, m_bAllowTargetsInsideHiddenBuildings);
  }
  if (!IsInSimulation()) {
    BaseGadgetLocal::HideGadgetIcon();
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, BaseGadgetLocal::kLinkName,
                                     m_Ld.m_InputLinkKey);
  }
}

// Lets go of what Select took. The order matters: the pose needs team and unit, and the chained
// gadget's fate hangs on the HandOver flag, so both are dealt with before those fields are
// cleared. Datums and helpers are kept for the next use.
void BaseGadget::Deselect(GadgetParams* pParams) {
  Suspend();
  m_Ld.m_Flags = static_cast<uint8_t>(m_Ld.m_Flags &
                                      ~(kFlag_Selected | kFlag_DeselectRequested | kFlag_ReequipRequested));
  if (!IsInSimulation()) {
    // Must run while team and unit are still set, since the poser is found through them. A chained
    // sub-gadget leaves the pose to its parent.
    if (!IsChainedSubGadget()) ResetOwnerPose();
    RemoveActivity();
  }
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->Deselect();
  m_Ld.m_TeamIndex = -1;
  m_Ld.m_UnitIndex = -1;
  m_Ld.m_VehicleIndex = -1;
  if (HasChainedGadget()) {
    if (IsInSimulation()) Report(__LINE__, "!IsInSimulation()");
    BaseGadget* pChained = GetChainedGadget();
    // In a hand-over the chained gadget is about to take this one's place, so it stays selected
    // and only the link to it is dropped. Otherwise it ends together with its parent.
    if (!IsHandOverRequested() && pChained != nullptr) pChained->Deselect(pParams);
    m_Ld.m_ChainedGadgetID = kNumGadgetKinds;
  }
  // Cleared only now, because the test above still needed HandOver and the pose reset needed
  // ChainedSub.
  m_Ld.m_Flags = static_cast<uint8_t>(m_Ld.m_Flags & ~(kFlag_HandOver | kFlag_ChainedSub));
  if (m_bStopDeploymentSoundOnReset) StopDeploymentSound();
  if (!IsInSimulation())
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, BaseGadgetLocal::kLinkName,
                                          m_Ld.m_InputLinkKey);
  BaseGadgetLocal::HideGadgetIcon();
  StopHoldSound();
  StopTrailEffect(false);
  // Repeated here because StopTrailEffect returns early in a simulation and leaves these two
  // fields alone.
  m_Ld.m_TrailStarted = 0;
  m_Ld.m_TrailHandle = -1;
}

// Creates, starts or moves the trail according to how far it has come, and returns its handle, or
// -1 when there is none. It is meant to be called again while the trail runs, as each call carries
// the trail to the owner's present place.
int32_t BaseGadget::UpdateTrailEffect(const GadgetParams& rParams) {
  GadgetData& d = m_Ld;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (IsInSimulation() || pEffects == nullptr) return d.m_TrailHandle;
  if (d.m_TrailHandle == -1) {
    if (m_strTrailEffect.empty()) return -1;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // -1 when every effect is taken: the next call tries again.
    d.m_TrailHandle =
        pEffects->CreateParticleEffect(m_strTrailEffect.c_str(), BaseGadgetLocal::kTrailLayer, afWhite);
    if (d.m_TrailHandle == -1) return -1;
  }
  // The offset is written for one facing and mirrored for facing 0. With an offset of 2, 1 and an
  // owner at 10, -5, facing 0 puts the trail at x = 10 - 2 = 8 and y = 5 + 1 = 6.
  const float fOffsetX = rParams.m_Input.m_Facing == 0 ? -m_fTrailOffsetX : m_fTrailOffsetX;
  const float afAt[2] = {rParams.m_PosX + fOffsetX, -rParams.m_PosY + m_fTrailOffsetY};
  // The first call starts the effect at its place; later ones only move it, so the effect is not
  // restarted each tick.
  if (d.m_TrailStarted == 0) {
    pEffects->StartParticleEffectAt(d.m_TrailHandle, afAt, true);
    d.m_TrailStarted = 1;
  } else {
    pEffects->SetPosition2D(d.m_TrailHandle, afAt);
  }
  return d.m_TrailHandle;
}

// Turns the trail to the aim and returns the angle used, even when there is no trail to turn. The
// angle is the aim in degrees, negated and made radians: an aim of 90 gives about -1.571. Without
// an aim helper it is 0.
float BaseGadget::TurnTrailWithAim(int32_t iTrail, const GadgetParams& rParams) {
  const float fAim =
      m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, nullptr) : 0.0f;
  const float fTheta = -fAim * 3.1415927f / 180.0f;
  if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && iTrail != -1) {
    const float afRotation[3] = {0.0f, 0.0f, fTheta};
    pEffects->SetRotation(iTrail, afRotation);
  }
  return fTheta;
}

// Stops the trail and gives up its handle; bImmediate chooses between destroying and discarding
// the stopped effect. Calling it with no trail does nothing, so it can be called twice.
void BaseGadget::StopTrailEffect(bool bImmediate) {
  GadgetData& d = m_Ld;
  if (IsInSimulation() || d.m_TrailHandle == -1) return;
  d.m_TrailStarted = 0;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(d.m_TrailHandle, true);
    if (bImmediate)
      pEffects->DestroyParticleEffect(d.m_TrailHandle);
    else
      pEffects->DiscardParticleEffect(d.m_TrailHandle);
  }
  // Forgotten either way, so a later UpdateTrailEffect creates a new effect and does not steer one
  // that has been given up.
  d.m_TrailHandle = -1;
}

void BaseGadget::CancelHelpers() {
  BaseGadgetLocal::HideGadgetIcon();
  if (m_pTargetHelper != nullptr) {
    // Marked aborted before targeting ends, so the mark is already there while EndTargeting runs.
    // The helpers themselves stay attached for the next use.
    m_pTargetHelper->SetAborted(true);
    m_pTargetHelper->EndTargeting();
  }
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->Deselect();
  if (m_pFuseTimeHelper != nullptr) m_pFuseTimeHelper->Deselect();
  if (!IsInSimulation()) RemoveActivity();
}

void BaseGadget::ApplyAimInput(GadgetParams& rParams, float fValue, bool bHasValue) {
  if (m_pAimAngleHelper == nullptr) return;
  // The input is processed before the animation is asked for, so the fraction sent out is this
  // tick's aim and not the last one's.
  m_pAimAngleHelper->ProcessAimInput(rParams);
  const char* pszAnim = nullptr;
  float fFraction = 0.0f;
  m_pAimAngleHelper->GetAimAnimation(pszAnim, fFraction);
  rParams.m_OutAimPosition = fFraction;
  // The request flag tells the reader of the params that the field beside it was filled. OutValue
  // gets its own flag below, and only when the caller passed a value.
  rParams.m_RequestFlags.Set(GadgetParams::kRequest_AimPosition, true);
  if (bHasValue) {
    rParams.m_OutValue = fValue;
    rParams.m_RequestFlags.Set(GadgetParams::kRequest_Value, true);
  }
}

// ---- the per-tick update ----

void BaseGadget::RefillThreadedRands() {
  for (RandLatch& r : m_Ld.m_Rands) {
    if (r.m_Ready != 0) break;  // the rest were not used either
    XRandomLatch latch;
    latch.Update();
    r.m_Value = latch.Take();
    r.m_Ready = 1;
  }
}

// Hands out a number drawn earlier and does not touch the generator, so it can be called where the
// order of draws is not fixed. Once the store is used up it reports and gives 0.5 until the next
// refill.
float BaseGadget::GetThreadedRand() {
  for (RandLatch& r : m_Ld.m_Rands) {
    if (r.m_Ready == 0) continue;
    r.m_Ready = 0;
    return r.m_Value;
  }
  Report(__LINE__, "0 && \"BaseGadget::GetThreadedRand - ran out - kMaxThreadedRands too low?\"");
  return 0.5f;
}

// The tick for the gadget and, through UpdateChainedGadget, for the chain below it. Owner and
// tracked position are settled first, since the helpers, sounds and chained gadget rely on them;
// the input flags are narrowed last.
void BaseGadget::UpdateGadget(GadgetParams& rParams) {
  GadgetData& d = m_Ld;
  // Copied each tick because the explosion methods use it as the damage group, and they are not
  // given the params.
  d.m_OwnerCollisionID = rParams.m_OwnerCollisionID;
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea) && !IsInSimulation()) ResetOwnerPose();
  // While the chain window is closed, a gadget that has a chained one asks to be replaced by it.
  // The flag makes Deselect leave the chained gadget selected.
  if (HasChainedGadget() && d.m_ChainWindowOpen == 0) d.m_Flags |= kFlag_HandOver;
  // A simulation's gadget draws only where the logical generator's order is
  // fixed: the AI's main update, never a worker's simulation step.
  if (!IsInSimulation() || AISimulationManager::IsInMainUpdateNow()) RefillThreadedRands();
  // Has to come before the deferred helper set-up, which expects an owner. It also resets the
  // outputs, so later steps write into clean ones.
  SetOwnerFromParams(rParams);
  // The tracked position is the owner's, in world coordinates.
  d.m_TrackX = rParams.m_PosX;
  // The params count y downwards and the world upwards: an owner at -12 is tracked at 12.
  d.m_TrackY = -rParams.m_PosY;
  if (m_pHoldSound != nullptr && !IsInSimulation() && m_pHoldSound->IsPlaying())
    m_pHoldSound->SetPosition(XVector2f{d.m_TrackX, d.m_TrackY});
  // Sets the PayloadA to PayloadC flags that the last three lines of this method read.
  UpdatePayloadFlags(rParams);
  if (!IsInSimulation() && m_pAimAngleHelper != nullptr) {
    XVector2f aim{0.0f, 0.0f};
    m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &aim);
    // An exact comparison is meant here: the last aim is a copy of an earlier result, so any
    // difference at all is a real change.
    if (aim.x != d.m_LastAimX || aim.y != d.m_LastAimY) {
      d.m_LastAimX = aim.x;
      d.m_LastAimY = aim.y;
      rParams.m_StateFlags.Set(GadgetParams::kState_AimChanged, true);
    }
  }
  // Runs once after each Select, now that the tracked position is known to start the target helper
  // from.
  if (d.m_HelperSetUpPending != 0) {
    d.m_HelperSetUpPending = 0;
    if (GetOwner() == nullptr) Report(__LINE__, "GetOwner() != 0");
    if (m_pTargetHelper != nullptr) {
      m_pTargetHelper->SetUp(m_pGadgetDatum, d.m_TrackX, d.m_TrackY);
      m_pTargetHelper->SetTracking(m_fDeadzoneWidth, m_fDeadzoneHeight, m_fTrackingSpeed);
    }
    // The choice made so far is remembered for the current creature.
    UISettings* pSettings = UISettings::GetInstance();
    if (d.m_EquipID != BaseGadgetLocal::kEquipSpecialNoRemember && !IsInSimulation() &&
        pSettings != nullptr) {
      if (m_pFuseTimeHelper != nullptr)
        pSettings->SetFuseSetting(static_cast<int32_t>(m_pFuseTimeHelper->GetFuseIndex()));
      if (m_pAimAngleHelper != nullptr) pSettings->SetAimAngle(m_pAimAngleHelper->GetAimValue());
    }
  }
  // The turn is ending: the owner's pose goes, and the kind winds down.
  if (const BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance(); pEnder != nullptr) {
    // Signal 3 is the one OnCompletion sends to end the turn, and OnTurnEnding then runs for
    // simulations too. Signal 2 takes away the live owner's pose and leaves the gadget running.
    if (pEnder->IsSignalled(3)) {
      if (!IsInSimulation()) ResetOwnerPose();
      OnTurnEnding();
    } else if (pEnder->IsSignalled(2) && !IsInSimulation()) {
      ResetOwnerPose();
    }
  }
  // True while a payload of this gadget's kind has yet to settle. It keeps the move flags below
  // from being granted during the wait.
  bool bPending = false;
  if (m_bWaitsForPayload) {
    if (PayloadMan* pPayloads = PayloadMan::GetInstance())
      bPending = !pPayloads->IsKindSettled(static_cast<int32_t>(GetPayloadID()));
  }
  // After a use the gadget can still count as busy although its equipment is no longer in use. The
  // owner is then given its movement back, unless an awaited payload is still about.
  if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      pStats != nullptr && pStats->IsGadgetBusy() && !pStats->IsEquipInUse() && !bPending) {
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, true);
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, true);
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, true);
  }
  // The chained gadget's update works on the same params and calls ResetOutput on them again, then
  // sets input flags of its own.
  UpdateChainedGadget(rParams);
  // Each of flags 1 to 3 survives only if its payload permission is set as well. This stands after
  // the chained gadget's update so that flags granted there are narrowed too.
  rParams.m_InputFlags.Set(1, rParams.GetFlag(1) && rParams.GetFlag(GadgetParams::kInput_PayloadA));
  rParams.m_InputFlags.Set(2, rParams.GetFlag(2) && rParams.GetFlag(GadgetParams::kInput_PayloadB));
  rParams.m_InputFlags.Set(3, rParams.GetFlag(3) && rParams.GetFlag(GadgetParams::kInput_PayloadC));
}

// ---- deployment and completion ----

namespace BaseGadgetLocal {
bool TurnEndRequested() {
  const BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance();
  // Without a turn ender no end can have been asked for, so deployment is not held back.
  return pEnder != nullptr && pEnder->IsSignalled(3);
}
bool CurrentPayloadsDone() {
  const GadgetMan* pMan = GadgetMan::GetInstance();
  // No manager counts as no payloads left to wait for.
  return pMan == nullptr || pMan->AreCurrentPayloadsDone();
}
}  // namespace BaseGadgetLocal

bool BaseGadget::AllowsOwnerMotion(const GadgetParams& rParams) const {
  // A chained sub-gadget goes with its parent's deployment.
  if (IsChainedSubGadget()) return true;
  const GadgetBoolSet& o = rParams.m_OwnerFlags;
  // Each state of motion passes if the gadget allows it or the owner is not in it; one failure
  // refuses the shot. The last test is turned round: a gadget that cannot deploy in the air needs
  // the OnGround flag. The sliding state goes by the falling-fast permission.
  return (m_bCanDeployWhileJumping || !o.Get(GadgetParams::kOwner_Jumping)) &&
         (m_bCanDeployWhileFallingFast || !o.Get(GadgetParams::kOwner_Sliding)) &&
         (m_bCanDeployWhileFalling || !o.Get(GadgetParams::kOwner_Falling)) &&
         (m_bCanDeployWhileInAir || o.Get(GadgetParams::kOwner_OnGround));
}

// Decides whether a shot may start now. Only a live gadget waits for the current payloads. A limit
// of 2 lets shots start at counts 0 and 1, and OnDeployed raises the count.
bool BaseGadget::CanDeploy(const GadgetParams& rParams) {
  const bool bMotion = AllowsOwnerMotion(rParams);
  if (!IsBuilt()) return false;
  if (!IsInSimulation() && !BaseGadgetLocal::CurrentPayloadsDone()) return false;
  if (BaseGadgetLocal::TurnEndRequested()) return false;
  return m_Ld.m_DeploymentCount < m_Ld.m_DeploymentLimit && bMotion;
}

// The test of CanDeploy without the owner's motion, so it needs no params.
bool BaseGadget::CanDeployAgain() {
  if (!IsBuilt()) return false;
  if (!IsInSimulation() && !BaseGadgetLocal::CurrentPayloadsDone()) return false;
  if (BaseGadgetLocal::TurnEndRequested()) return false;
  return m_Ld.m_DeploymentCount < m_Ld.m_DeploymentLimit;
}

// Records that a shot has started. pStats is null in a simulation, so the turn, speech and replay
// work guarded by it is live only, while the counters and the watcher work for both.
void BaseGadget::OnDeployed() {
  GadgetData& d = m_Ld;
  // The tally covers one deployment. Because the expected number is zeroed here too, a kind has to
  // set it after this call for the "all payloads" hooks to fire.
  d.m_PayloadsExpected = d.m_PayloadsCreated = d.m_PayloadsDestroyed = d.m_LiveCount = 0;
  for (int32_t& h : d.m_LiveHandles) h = -1;
  BaseTurnStats* pStats = IsInSimulation() ? nullptr : BaseTurnStats::GetInstance();
  if (pStats != nullptr) {
    pStats->SetWeaponSelectAllowed(false);
    pStats->SetGadgetBusy(true);
  }
  // Raised before the tests below, which count this shot in: with a limit of 2 the second shot
  // makes the count 2 and marks the equipment as in use.
  ++d.m_DeploymentCount;
  if (!IsInSimulation()) PlayDeploymentSound();
  if (pStats != nullptr) {
    if (d.m_DeploymentCount >= d.m_DeploymentLimit) pStats->SetEquipInUse(true);
    // The turn's instant replay starts here; a gadget that does not allow
    // replays takes the turn's automatic replay away.
    if (m_bStartReplayOnDeployment)
      StartReplay();
    else if (ReplayMan* pReplay = ReplayMan::GetInstance())
      pReplay->DisableAutoReplays();
    // The current creature's deployment line; a gadget that speaks once
    // clears both lines from its second shot on.
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) {
      const bool bSilent = m_bPlayDeploymentSpeechOnceOnly && d.m_DeploymentCount > 1;
      pSpeech->SetPayloadSpeech(bSilent ? "" : m_strOnDeploymentSays.c_str(),
                                bSilent ? "" : m_strOnNoDamageSays.c_str());
      pSpeech->OnGadgetDeployed();
    }
    pStats->SetTurnTimerRunning(false);
    pStats->SetPlayerActed(true);
    if (!HasChainedGadget()) BaseGadgetLocal::HideGadgetIcon();
  }
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
}

void BaseGadget::OnCompletion() {
  MatchFlowLog("SignalTurnEnd(BaseGadget::OnCompletion) %d", m_Ld.m_EquipID);
  // A match whose weapons do not end the turn overrides the datum's choice, so the retreat, end of
  // turn and deselect branches are all passed by.
  const int32_t iMode =
      (MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn()) ? kCompletion_Reequip : m_iCompletion;
  if (!IsInSimulation()) {
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
      pStats->SetTurnTimerRunning(true);
      if (iMode == kCompletion_RetreatTime) pStats->SetRetreatRequested(true);
      // Held back while a chained gadget has deployed, since the equipment is then still at work
      // through it.
      if (!HasChainedGadget() || !IsChainedGadgetDeployed()) pStats->SetEquipInUse(false);
      if (m_bUndeployWhenComplete) pStats->SetGadgetBusy(false);
    }
    if (iMode == kCompletion_EndOfTurn) {
      if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance()) pEnder->Signal(3);
    }
  }
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->Deselect();
  if (m_pTargetHelper != nullptr) m_pTargetHelper->OnCompletion();
  // These are requests only: the gadget does not deselect itself in the middle of its own update.
  // For a chained gadget, UpdateChainedGadget acts on the deselect request.
  if (iMode == kCompletion_Deselect) m_Ld.m_Flags |= kFlag_DeselectRequested;
  if (iMode == kCompletion_Reequip) m_Ld.m_Flags |= kFlag_ReequipRequested;
  // The weapon stays in hand when the same equipment is to be taken up again.
  if ((m_Ld.m_Flags & kFlag_ReequipRequested) == 0 && !IsInSimulation()) HolsterOwnerWeapon();
  if (m_bStopDeploymentSound && !IsInSimulation()) StopDeploymentSound();
  m_Ld.m_Flags = static_cast<uint8_t>(m_Ld.m_Flags & ~kFlag_Selected);
  if (m_pWatcher != nullptr) m_pWatcher->OnCompleted();
}

// Charges and tallies a use once, at its first shot: a gadget that fires three times costs one
// piece of ammunition and gives one event. It must be called after OnDeployed has raised the count
// to 1.
void BaseGadget::TallyDeployment() {
  if (IsInSimulation() || m_Ld.m_EquipID == BaseGadgetLocal::kEquipNothing || m_Ld.m_DeploymentCount != 1)
    return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) return;
  // A creature's gadget uses its team's ammunition; a vehicle's weapon is
  // the vehicle's own, and the shot is the occupant's.
  int32_t iZarn = -1;
  int32_t iTeam = m_Ld.m_TeamIndex;
  if (iTeam >= 0) {
    pTeams->SubtractAmmo(static_cast<uint32_t>(iTeam), m_Ld.m_EquipID, 1);
    iZarn = GetOwnerZarnIndex();
  } else if (m_Ld.m_VehicleIndex != -1) {
    iZarn = GadgetEntityScan::VehicleOccupant(m_Ld.m_VehicleIndex);
    // An empty vehicle has no creature to credit and therefore no team either; the check below
    // then ends the call before anything is recorded.
    iTeam = iZarn >= 0 ? pTeams->GetTeamOfZarn(iZarn) : -1;
  }
  if (iZarn < 0 || iTeam < 0) return;
  MatchFlowLog("BaseGadget: creature %d (team %d) uses %s", static_cast<int>(iZarn), static_cast<int>(iTeam),
               EquipEnum::GetEquipName(m_Ld.m_EquipID));
  if (TallyMan* pTally = TallyMan::GetInstance(); pTally != nullptr) {
    ZarnEventInfo info;
    info.m_infoType = ZarnEventInfo::kWeaponFired;
    info.m_Zarn = static_cast<uint32_t>(iZarn);
    info.m_Team = static_cast<uint32_t>(iTeam);
    info.m_Equipment = static_cast<uint32_t>(m_Ld.m_EquipID);
    pTally->TallyZarnEvent(info);
  }
}

bool BaseGadget::IsReequipRequested(const GadgetParams* pParams) const {
  if ((m_Ld.m_Flags & kFlag_ReequipRequested) == 0) return false;
  // Off the ground the wish waits, unless the gadget allows it in the air. Without params there is
  // nothing to test, and the bare request counts.
  if (pParams == nullptr || pParams->m_OwnerFlags.Get(GadgetParams::kOwner_OnGround)) return true;
  return m_bAllowReEquipWhenOffGround;
}

// ---- payload bookkeeping ----

void BaseGadget::OnPayloadCreated(int32_t iHandle) {
  GadgetData& d = m_Ld;
  // Counted before the room check, so a payload whose handle is dropped still brings the created
  // count to the expected one.
  ++d.m_PayloadsCreated;
  // The block holds 25 live handles: a further one is reported and dropped,
  // never written past the array.
  if (d.m_LiveCount < 0 || d.m_LiveCount >= kMaxPayloadHandles) {
    Report(__LINE__, "(0 <= nIndex) && (nIndex < size)");
  } else {
    d.m_LiveHandles[d.m_LiveCount] = iHandle;
    ++d.m_LiveCount;
  }
  if (d.m_PayloadsCreated == 1) OnFirstPayloadCreated();
  if (d.m_PayloadsCreated == d.m_PayloadsExpected) OnAllPayloadsCreated();
}

void BaseGadget::OnPayloadDestroyed(int32_t iHandle) {
  GadgetData& d = m_Ld;
  // A handle that is not in the list changes nothing and fires no hook. The index moves on only
  // past entries that stay.
  for (int32_t i = 0; i < d.m_LiveCount && i < kMaxPayloadHandles;) {
    if (d.m_LiveHandles[i] != iHandle) {
      ++i;
      continue;
    }
    --d.m_LiveCount;
    ++d.m_PayloadsDestroyed;
    // The last live handle fills the gap, so the list stays packed but not in order: destroying 7
    // in 7, 8, 9 leaves 9, 8 with a count of 2. The index is not raised, since this slot now holds
    // a handle not yet looked at. The list is whole again before the hooks run.
    d.m_LiveHandles[i] = d.m_LiveHandles[d.m_LiveCount];
    d.m_LiveHandles[d.m_LiveCount] = -1;
    if (d.m_PayloadsDestroyed == 1) OnFirstPayloadDestroyed();
    if (d.m_PayloadsDestroyed == d.m_PayloadsExpected) OnAllPayloadsDestroyed();
  }
}

// ---- chaining ----

BaseGadget* BaseGadget::GetChainedGadget() const {
  // The range check also covers kNumGadgetKinds, the value for "no chained gadget", which lies one
  // past the end of the table.
  if (m_ppGadgets == nullptr || m_Ld.m_ChainedGadgetID < 0 || m_Ld.m_ChainedGadgetID >= kNumGadgetKinds)
    return nullptr;
  return m_ppGadgets[m_Ld.m_ChainedGadgetID];
}

bool BaseGadget::HasChainingDatum() const {
  return m_pGadgetDatum != nullptr && m_pGadgetDatum->FindChild("Chaining") != nullptr;
}

// Chaining is allowed while the window is open and the Chaining table has a child named after the
// equipment. What that child contains is not looked at here.
bool BaseGadget::CanChainTo(int32_t iEquip) const {
  if (m_Ld.m_ChainWindowOpen == 0 || m_pGadgetDatum == nullptr) return false;
  const QebScript::Datum* pChaining = m_pGadgetDatum->FindChild("Chaining");
  return pChaining != nullptr && pChaining->FindChild(EquipEnum::GetEquipName(iEquip)) != nullptr;
}

bool BaseGadget::TryChainGadget(int32_t iEquip) {
  if (!CanChainTo(iEquip)) return false;
  SetChainedGadget(iEquip);
  return true;
}

// Puts the equipment's gadget into this one's chain and selects it for the same creature,
// replacing a gadget chained before. Equipment that has no gadget kind simply leaves the chain
// empty.
void BaseGadget::SetChainedGadget(int32_t iEquip) {
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) {
    Report(__LINE__, "(EquipID >= kEquip_Bazooka) && (EquipID < kEquip_Max)");
    return;
  }
  // Deselected while the old id is still stored, as it can be found only through that.
  if (BaseGadget* pOld = GetChainedGadget()) pOld->Deselect(nullptr);
  const uint32_t uKind = EquipEnum::GetGadgetType(iEquip);
  if (uKind >= static_cast<uint32_t>(kNumGadgetKinds)) {
    m_Ld.m_ChainedGadgetID = kNumGadgetKinds;
    return;
  }
  m_Ld.m_ChainedGadgetID = static_cast<int32_t>(uKind);
  BaseGadget* pChained = GetChainedGadget();
  if (pChained == nullptr) return;
  // Written straight into the other gadget because it is selected without params, and so cannot
  // take its owner from them.
  pChained->m_Ld.m_TeamIndex = m_Ld.m_TeamIndex;
  pChained->m_Ld.m_UnitIndex = m_Ld.m_UnitIndex;
  pChained->SetUp(iEquip, EquipData::GetDatum(iEquip));
  // After SetUp, which clears this flag.
  pChained->m_Ld.m_Flags |= kFlag_ChainedSub;
  pChained->Select(nullptr);
  // After Select, which hides the icon.
  if (!IsInSimulation()) BaseGadgetLocal::ShowGadgetIcon(iEquip);
}

void BaseGadget::HandOverToChainedGadget() {
  if (!HasChainedGadget()) Report(__LINE__, "m_Ld.m_ChainedGadgetID != kGadget_Max");
  m_Ld.m_Flags |= kFlag_HandOver;
}

int32_t BaseGadget::GetChainedEquipID() const {
  const BaseGadget* pChained = GetChainedGadget();
  return pChained != nullptr ? pChained->GetEquipID() : kEquipNone;
}

// False again once the chained gadget has lost its sub-gadget mark, as it then stands for itself
// and no longer for its parent's deployment.
bool BaseGadget::IsChainedGadgetDeployed() const {
  const BaseGadget* pChained = GetChainedGadget();
  return pChained != nullptr && pChained->IsChainedSubGadget() && pChained->HasDeployed();
}

// Updates the chained gadget and then sorts out who stands in this gadget's chain. It recurses,
// since the chained gadget's own update does the same for the one below it.
void BaseGadget::UpdateChainedGadget(GadgetParams& rParams) {
  BaseGadget* pChained = GetChainedGadget();
  if (pChained == nullptr) return;
  pChained->UpdateGadget(rParams);
  // A chained gadget that has fired and can be chained from in turn becomes a gadget in its own
  // right, and this one asks to be replaced by it.
  if (pChained->HasDeployed() && pChained->HasChainingDatum()) {
    pChained->m_Ld.m_Flags = static_cast<uint8_t>(pChained->m_Ld.m_Flags & ~kFlag_ChainedSub);
    HandOverToChainedGadget();
  }
  // Follow a chain handed over further down; each step drops one gadget, so
  // the walk ends within the number of kinds.
  for (int32_t iGuard = 0; pChained != nullptr && pChained->IsHandOverRequested() && iGuard < kNumGadgetKinds;
       ++iGuard) {
    // Read before Deselect, which resets the chained id. If this gadget chains to B and B hands
    // over to C, then C is noted, B is deselected and C takes B's place here; C stays selected
    // because B's HandOver flag is still set.
    const int32_t iNext = pChained->m_Ld.m_ChainedGadgetID;
    if (iNext == kNumGadgetKinds) Report(__LINE__, "GadgetID != kGadget_Max");
    pChained->Deselect(&rParams);
    m_Ld.m_ChainedGadgetID = iNext;
    pChained = GetChainedGadget();
  }
  // Drops a chained gadget that asks to go, or one that is no longer a sub-gadget and has no
  // further chaining to offer.
  if (pChained != nullptr && (pChained->IsDeselectRequested() ||
                              (!pChained->IsChainedSubGadget() && !pChained->HasChainingDatum()))) {
    pChained->Deselect(&rParams);
    m_Ld.m_ChainedGadgetID = kNumGadgetKinds;
    BaseGadgetLocal::HideGadgetIcon();
  }
}

// ---- inputs ----

uint8_t BaseGadget::GetInputState(int32_t iInput) const {
  if (iInput < 0 || iInput >= kNumInputs) {
    Report(__LINE__, "Input < size");
    return 0;
  }
  return m_Ld.m_Input.GetState(iInput);
}

bool BaseGadget::SetInputValue(int32_t iInput, float fValue) {
  if (iInput < 0 || iInput >= kNumInputs) {
    Report(__LINE__, "Input < kNumInputs");
    return false;
  }
  m_Ld.m_Input.SetValue(iInput, fValue);
  return true;
}

void BaseGadget::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_Ld.m_Input.OnEvent(rEvent, BaseGadgetLocal::g_ChannelMap, "BaseGadget",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

bool BaseGadget::OnBaseGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The data is the pointer Initialize registered, which had the type BaseGadget*. The cast must
  // name that same type, even when the object is of a derived kind.
  static_cast<BaseGadget*>(pData)->OnGuiInput(rEvent);
  return false;
}

// ---- snapshot data ----

bool BaseGadget::IsValidData(const GadgetData& d) {
  auto in = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  if (!in(d.m_EquipID, 0, kEquipNone) || !in(d.m_SetUpEquipID, 0, kEquipNone)) return false;
  if (!in(d.m_TeamIndex, -1, 5) || !in(d.m_UnitIndex, -1, 47) ||
      !in(d.m_VehicleIndex, -1, kMaxVehiclesCreated - 1))
    return false;
  if (!in(d.m_ChainedGadgetID, 0, kNumGadgetKinds) || !in(d.m_LiveCount, 0, kMaxPayloadHandles)) return false;
  // The two top bits belong to no flag. A value such as 0x41 leaves 0x40 after the mask and is
  // refused.
  if ((d.m_Flags & 0xC0) != 0) return false;
  for (const RandLatch& r : d.m_Rands)
    if (r.m_Ready > 1 || !std::isfinite(r.m_Value)) return false;
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  if (d.m_TrailStarted > 1 || !in(d.m_TrailHandle, -1, EffectsMan::kMaxEffects - 1)) return false;
  return std::isfinite(d.m_TrackX) && std::isfinite(d.m_TrackY);
}

FLOW_DATA_DEFINE_CHAIN(BaseGadget, BaseEntity, m_Ld)

uint32_t BaseGadget::RestoreData(const uint8_t* pIn) {
  GadgetData incoming;
  // Copied into a local first: the incoming bytes need not be aligned for the struct, and the
  // check must not touch the live block.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked first; a bad one is refused whole.
  if (IsValidData(incoming)) FlowData::Restore(this, "BaseGadget", &m_Ld, pIn, kOwnDataSize);
  // The base block is restored and the full size returned even when this block was refused, so
  // that whoever reads on finds the next data at the right offset.
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string BaseGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets run through this class's block first and then into the base class's: kOwnDataSize
  // itself is offset 0 there.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  // This block's text goes before the base's, the same order as the blocks themselves.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}

void BaseGadget::PostRestoreSnapshot() {
  BaseEntity::PostRestoreSnapshot();
  // The pointers lie outside the restored block and may still belong to earlier equipment, so they
  // are found again from the stored hash.
  m_pEquipDatum =
      m_Ld.m_EquipTweak != 0 ? TweakCache::GetDatum(static_cast<uint32_t>(m_Ld.m_EquipTweak)) : nullptr;
  m_pGadgetDatum = m_pEquipDatum != nullptr ? m_pEquipDatum->FindChild("Gadget") : nullptr;
}

// ---- damage and explosions for the kinds ----

bool BaseGadget::IsDamageTakenThisTurn() {
  // A simulation has its own flag, because the turn's statistics describe live play and not the
  // AI's trial.
  if (IsInSimulation()) return m_bSimDamageTaken;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && (pStats->IsDamagePending() || pStats->IsZarnDamagePending());
}

// The base answer leaves out the owner's motion, the deployment limit and the wait for payloads;
// being built and no turn end asked for are enough.
bool BaseGadget::CanDeployInMotion(const GadgetParams& /*rParams*/) {
  if (!IsBuilt()) return false;
  return !BaseGadgetLocal::TurnEndRequested();
}

// Places the explosion and stores it back into the block, so GetExplosionDesc later returns it at
// this position. Without bStamp the simulation id that SetUp stored remains.
ExplosionDesc BaseGadget::SetupExplosionDesc(float fWorldX, float fWorldY, bool bStamp) {
  ExplosionDesc desc;
  std::memcpy(static_cast<void*>(&desc), m_Ld.m_Explosion, sizeof(m_Ld.m_Explosion));
  desc.m_DamageGroup = m_Ld.m_OwnerCollisionID;
  // The offset is added in world coordinates and the sum is then turned to y-down; negating just
  // one of the two would put the blast on the wrong side. The range is calculated after the
  // position has been set.
  desc.SetPosition(fWorldX + m_fExplosionOffsetX, -(fWorldY + m_fExplosionOffsetY));
  desc.CalculateRange();
  if (bStamp) desc.SetSimulationID(m_SimulationID);
  std::memcpy(m_Ld.m_Explosion, static_cast<const void*>(&desc), sizeof(m_Ld.m_Explosion));
  return desc;
}

// Describes a blast at a place without changing the stored one, so it can be used for trying out
// positions. Unlike SetupExplosionDesc it leaves the damage group as stored, and it adds the
// falling-damage flag.
ExplosionDesc BaseGadget::GetExplosionDescAt(float fWorldX, float fWorldY) const {
  ExplosionDesc desc;
  std::memcpy(static_cast<void*>(&desc), m_Ld.m_Explosion, sizeof(m_Ld.m_Explosion));
  desc.SetPosition(fWorldX + m_fExplosionOffsetX, -(fWorldY + m_fExplosionOffsetY));
  desc.CalculateRange();
  desc.m_ZarnFlag = m_bFallingDamageOnBlasted;
  return desc;
}

ExplosionDesc BaseGadget::GetExplosionDesc() const {
  ExplosionDesc desc;
  std::memcpy(static_cast<void*>(&desc), m_Ld.m_Explosion, sizeof(m_Ld.m_Explosion));
  return desc;
}

void BaseGadget::ExplodeAt(int32_t /*iEquip*/, float fWorldX, float fWorldY) {
  // Works on a copy, so the explosion in the block keeps its position.
  ExplosionDesc desc = GetExplosionDesc();
  desc.m_DamageGroup = m_Ld.m_OwnerCollisionID;
  desc.SetPosition(fWorldX + m_fExplosionOffsetX, -(fWorldY + m_fExplosionOffsetY));
  desc.SetSimulationID(m_SimulationID);
  desc.CalculateRange();
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
  LoadPostProcessEffects();
}

void BaseGadget::LoadPostProcessEffects() {
  // A thinking computer player's blast shows nothing on the screen.
  if (IsInSimulation() || m_pPostProcessDatum == nullptr) return;
  if (PostProcessor* pPost = PostProcessor::GetInstance()) pPost->LoadExplosionEffects(m_pPostProcessDatum);
}

// ---- the owner's poses ----

ZarnPoser* BaseGadget::GetOwnerPoser() {
  if (IsInSimulation() || IsChainedSubGadget() || m_Ld.m_TeamIndex == -1 || m_Ld.m_UnitIndex == -1)
    return nullptr;
  const int32_t iZarn = GetOwnerZarnIndex();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const Zarn* pZarn = (iZarn >= 0 && pZarns != nullptr) ? pZarns->GetZarnEntity(iZarn) : nullptr;
  return pZarn != nullptr ? pZarn->GetPoser() : nullptr;
}

bool BaseGadget::GetOwnerLocatorPosition(const char* pszLocator, float afOut[3]) {
  // Zeroed first, so a caller that ignores the result still reads defined numbers.
  afOut[0] = afOut[1] = afOut[2] = 0.0f;
  const ZarnPoser* pPoser = GetOwnerPoser();
  return pPoser != nullptr && pPoser->GetLocatorPosition(pszLocator, afOut);
}

void BaseGadget::UpdateOwnerPose(GadgetParams& /*rParams*/) { UpdateOwnerPose(); }

void BaseGadget::UpdateOwnerPose() {
  ZarnPoser* pPoser = GetOwnerPoser();
  if (pPoser == nullptr) return;
  // The refresh asked for by Select is passed on once. When there is no poser the method has
  // already returned, so the request stays pending until there is one.
  pPoser->SetGadgetPose(static_cast<uint32_t>(GetPoserTweakHandle()), m_Ld.m_AimPoseRefresh != 0);
  m_Ld.m_AimPoseRefresh = 0;
  if (m_pAimAngleHelper != nullptr) {
    const char* pszAnim = nullptr;
    float fFraction = 0.0f;
    m_pAimAngleHelper->GetAimAnimation(pszAnim, fFraction);
    pPoser->SetAimParameter(fFraction);
  }
}

void BaseGadget::ResetOwnerPose() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->ClearGadgetPose();
}

// The poser's gadget phases are the pose numbers: 0 draw, 1 hold, 4 before
// firing, 5 firing, 6 before the loop, 7 loop, 8 turning.
void BaseGadget::EndOwnerPose() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetDraw();
}

void BaseGadget::StartOwnerPose1() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetHold();
}

void BaseGadget::StartOwnerPose4() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetPreFire();
}

void BaseGadget::UpdatePayloadFlags(GadgetParams& rParams) {
  // The payloads in play may hold the owner still or keep its payload
  // input: the live manager asks those in its input lists, a simulation's
  // gadget every payload in play in its simulation's pools.
  PayloadInputQuery query;
  query.m_Time = rParams.m_Time;
  if (m_SimulationID == -1) {
    if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->QueryPayloadPermissions(query);
  } else {
    PayloadMan::CollectSimulationStatus(m_SimulationID, query);
  }
  // This flag can only be narrowed here: it stays set if it was set and the payloads allow it. The
  // three below are simply overwritten, from places 0 to 2 of the answer.
  rParams.m_InputFlags.Set(GadgetParams::kInput_Payload,
                           rParams.m_InputFlags.Get(GadgetParams::kInput_Payload) && query.m_Allow[3] != 0);
  rParams.m_InputFlags.Set(GadgetParams::kInput_PayloadA, query.m_Allow[0] != 0);
  rParams.m_InputFlags.Set(GadgetParams::kInput_PayloadB, query.m_Allow[1] != 0);
  rParams.m_InputFlags.Set(GadgetParams::kInput_PayloadC, query.m_Allow[2] != 0);
}

void BaseGadget::StartOwnerFirePose() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetFire();
  // A vehicle's weapon tells its vehicle, which restarts its firing clip.
  // A simulation's shot reaches only the simulation's own vehicle.
  if (m_Ld.m_VehicleIndex != -1) GadgetEntityScan::SetVehicleFireFlag(m_Ld.m_VehicleIndex, m_SimulationID);
}

// The result tells the caller whether a loop was started at all, since without a poser there is
// none to wait for.
bool BaseGadget::StartOwnerLoopPose() {
  ZarnPoser* pPoser = GetOwnerPoser();
  if (pPoser == nullptr) return false;
  pPoser->GadgetPreLoop();
  return true;
}

void BaseGadget::SetOwnerBodyRotation(float fAngle) {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->SetMeshRotation(0.0f, 0.0f, fAngle);
}

void BaseGadget::StartOwnerPose7() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetLoop();
}

void BaseGadget::StartOwnerTurnPose() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->GadgetLeftRight();
}

bool BaseGadget::IsOwnerInTurnPose() {
  const ZarnPoser* pPoser = GetOwnerPoser();
  return pPoser != nullptr && pPoser->GetData().m_GadgetPhase == ZarnPoser::kLeftRight;
}

void BaseGadget::HolsterOwnerWeapon() {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->RemoveGadgetLater();
}

// ---- the camera activity ----

void BaseGadget::CreateActivity() {
  if (IsInSimulation()) return;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) return;
  // The former activity goes first, so the gadget holds at most one and its handle is not
  // overwritten and lost.
  RemoveActivity();
  m_Ld.m_ActivityHandle = pActivities->AddActivity(GetActivityOwner());
  if (m_Ld.m_ActivityHandle == ActivityMan::kInvalidHandle)
    Report(__LINE__, "newHandle != kInvalidActivityHandle");
}

// The link key names the gadget when it has one; with the key still at -1 the entity's handle is
// used in its place.
ActivityOwner BaseGadget::GetActivityOwner() const {
  const int32_t iKind = m_Ld.m_InputLinkKey;
  return iKind >= 0 ? ActivityOwner::Of(kActivitySource_Gadget, static_cast<uint32_t>(iKind))
                    : ActivityOwner{GetHandle(), 0};
}

void BaseGadget::SetActivityFlag(uint8_t uFlag) {
  if (IsInSimulation()) return;
  if (m_Ld.m_ActivityHandle == ActivityMan::kInvalidHandle) {
    Report(__LINE__, "handle != kInvalidActivityHandle");
    return;
  }
  if (ActivityMan* pActivities = ActivityMan::GetInstance())
    pActivities->SetActivityFlag(m_Ld.m_ActivityHandle, uFlag);
}

// Clears the activity's flag and then removes it. The handle is forgotten even without a manager,
// so calling this again is harmless.
void BaseGadget::RemoveActivity() {
  if (IsInSimulation() || m_Ld.m_ActivityHandle == ActivityMan::kInvalidHandle) return;
  if (ActivityMan* pActivities = ActivityMan::GetInstance()) {
    pActivities->SetActivityFlag(m_Ld.m_ActivityHandle, 0);
    pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
  }
  m_Ld.m_ActivityHandle = ActivityMan::kInvalidHandle;
}

bool BaseGadget::HasActivity() {
  return !IsInSimulation() && m_Ld.m_ActivityHandle != ActivityMan::kInvalidHandle;
}

void BaseGadget::SetActivityInterest(int32_t iInterest) {
  if (!HasActivity()) return;
  if (ActivityMan* pActivities = ActivityMan::GetInstance())
    pActivities->SetInterest(m_Ld.m_ActivityHandle, iInterest);
}

// ---- sounds ----

void BaseGadget::PlayEquipSound() {
  if (IsInSimulation() || m_pHoldSound == nullptr) return;
  const std::string strName = BaseGadgetLocal::ReadName(m_pGadgetDatum, "EquipSound");
  if (!strName.empty()) m_pHoldSound->SetSoundID(strName.c_str());
}

void BaseGadget::StopHoldSound() {
  if (IsInSimulation() || m_pHoldSound == nullptr) return;
  if (m_pHoldSound->IsPlaying()) m_pHoldSound->Stop(XSoundInstance::kStopFadeOut);
}

void BaseGadget::PlayDeploymentSound() {
  // An empty event name means the equipment has no deployment sound.
  if (IsInSimulation() || m_pDeploymentSound == nullptr || m_pDeploymentSound->GetSoundID()[0] == '\0') return;
  m_pDeploymentSound->PlayAt(XVector2f{m_Ld.m_TrackX, m_Ld.m_TrackY}, 2);
}

void BaseGadget::StopDeploymentSound() {
  if (IsInSimulation() || m_pDeploymentSound == nullptr || !m_pDeploymentSound->IsPlaying()) return;
  m_pDeploymentSound->Stop(m_bStopDeploymentSoundWithKeyOff ? XSoundInstance::kStopKeyOff
                                                            : XSoundInstance::kStopFadeOut);
}

// ---- resource names ----

void BaseGadget::GetResourceMesh(ResourceMeshNames& rOut) const {
  BaseGadgetLocal::ReadNamesInto(m_pGadgetDatum,
                                 {{"ResourceMesh", &rOut.m_Mesh}, {"AttachmentPoint", &rOut.m_AttachmentPoint}});
  BaseGadgetLocal::ReadFlagInto(m_pGadgetDatum, "AlwaysShowResourceMesh", rOut.m_bAlwaysShow);
  BaseGadgetLocal::ReadFlagInto(m_pGadgetDatum, "ShowResourceMeshDuringFire", rOut.m_bShowDuringFire);
}

void BaseGadget::GetHatMesh(std::string& strMesh, std::string& strAttachmentPoint) const {
  BaseGadgetLocal::ReadNamesInto(m_pGadgetDatum, {{"HatMesh", &strMesh}, {"HatAttachmentPoint", &strAttachmentPoint}});
}

void BaseGadget::GetAnimationNames(AnimationNames& rOut) const {
  BaseGadgetLocal::ReadNamesInto(m_pGadgetDatum, {{"DrawAnim", &rOut.m_Draw},
                                                  {"HoldAnim", &rOut.m_Hold},
                                                  {"AimAnim", &rOut.m_Aim},
                                                  {"PreFireAnim", &rOut.m_PreFire},
                                                  {"FireAnim", &rOut.m_Fire},
                                                  {"PreLoopAnim", &rOut.m_PreLoop},
                                                  {"LoopAnim", &rOut.m_Loop},
                                                  {"LeftRightAnim", &rOut.m_LeftRight}});
}

void BaseGadget::GetSoundNames(std::string& strEquip, std::string& strHold) const {
  BaseGadgetLocal::ReadNamesInto(m_pGadgetDatum, {{"EquipSound", &strEquip}, {"HoldSound", &strHold}});
}

void BaseGadget::GetEffectNames(EffectNames& rOut) const {
  BaseGadgetLocal::ReadNamesInto(m_pGadgetDatum, {{"HoldFX", &rOut.m_Hold},
                                                  {"HoldFXLocator", &rOut.m_HoldLocator},
                                                  {"PreFireFX", &rOut.m_PreFire},
                                                  {"PreFireFXLocator", &rOut.m_PreFireLocator},
                                                  {"FireFX", &rOut.m_Fire},
                                                  {"FireFXLocator", &rOut.m_FireLocator},
                                                  {"LoopFX", &rOut.m_Loop},
                                                  {"LoopFXLocator", &rOut.m_LoopLocator}});
  BaseGadgetLocal::ReadFlagInto(m_pGadgetDatum, "ParticleRotation", rOut.m_bParticleRotation);
}

// ---- tracking ----

void BaseGadget::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  using BaseGadgetLocal::FourCC;
  if ((query.m_Flags & TrackableQuery::kComplete) != 0) return;
  if (uFourCC == FourCC("Pos2")) {
    query.SetVector2(m_Ld.m_TrackX, m_Ld.m_TrackY);
  } else if (uFourCC == FourCC("Pos3")) {
    const XVector3f at = GetTrackPosition3();
    query.SetVector3(at.x, at.y, at.z);
  } else if (uFourCC == FourCC("Off2")) {
    const XVector2f off = GetTrackOffset();
    query.SetVector2(off.x, off.y);
  }
}

void BaseGadget::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  using BaseGadgetLocal::FourCC;
  if (query.m_Type == TrackableQuery::kt_Unset) return;
  if (uFourCC == FourCC("Pos2") || uFourCC == FourCC("Pos3")) {
    // A number that is not finite must not become the tracked position, since IsValidData refuses
    // a block that holds one. The offset tag Off2 can be read through Peek but is not taken here.
    if (!std::isfinite(query.m_Value[0]) || !std::isfinite(query.m_Value[1])) return;
    if (uFourCC == FourCC("Pos2"))
      SetTrackPosition(query.m_Value[0], query.m_Value[1]);
    else
      SetTrackPosition3(query.m_Value[0], query.m_Value[1], query.m_Value[2]);
  }
}
