/*
 * Runs the fixed guns: one part, a weapon whose bullet delay sets the muzzle flash rhythm, and a
 * take-over count that holds the laser sight off for the first updates of an occupant. The aim and
 * firing steps share the aiming channel: one picks the clip, the other its time and weight. The
 * sniper blinks its sight through two sine phases before the base update, which may still clear
 * it. Saved data runs from the most derived block to the base and is checked before use.
 */
#include "game/vehicles/StaticGun.h"

#include <cmath>
#include <cstring>

#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/vehicles/StaticVehiclePart.h"
#include "game/vehicles/VehicleKinds.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

inline constexpr GUID CLSID_StaticGun = {
    0x1F4D7C92, 0x3A5E, 0x4B86, {0x8E, 0x20, 0x77, 0xC1, 0x09, 0x5A, 0xB4, 0x63}};

static const QebClassInfo s_StaticGunInfo = {
    "StaticGun", 0, sizeof(StaticGun), &CLSID_StaticGun, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass StaticGun::c_class(&s_StaticGunInfo, &BaseVehicle::c_class, &QebCreateTracked<StaticGun>,
                                kCategoryEntity, nullptr);

// The kinds' class records stay in VehicleKinds.cpp, with their class ids.

namespace StaticGunLocal {
// The part's collision mask of kinds 4 (machine gun) to 8 (dubstep gun).
int32_t MaskOf(int32_t iKind) {
  // Kind 4 gives 14 and kind 8 gives 18; a kind outside that range falls back to 14.
  return iKind >= kVehicle_StaticMachineGun && iKind <= kVehicle_StaticDubstepGun ? 10 + iKind : 14;
}
}  // namespace StaticGunLocal

void StaticGun::CreateParts() {
  // A gun that already has a part keeps it, so a repeated call does not stack a second one.
  if (GetNumParts() == 0)
    AddPart(CLSID_StaticVehiclePart, TaskType_StaticGun, StaticGunLocal::MaskOf(GetVehicleID()), 0.0f, 0.0f);
  BaseVehicle::CreateParts();
}

// Splits one bullet delay into shown and hidden time. The shown half is capped at 0.1: a delay of
// 0.06 gives 0.03 and 0.03, a delay of 0.5 gives 0.1 and 0.4.
void StaticGun::FlashTimes(float fDelay, float& fOn, float& fOff) {
  fOn = std::fmin(fDelay * 0.5f, 0.1f);
  fOff = fDelay - fOn;
}

// The base set-up runs first; after it, a missing datum, weapon name or "Gadget" block ends the
// work early and leaves the flash members as they were.
void StaticGun::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                             int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  BaseVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  const QebScript::Datum* pDatum = GetDatum();
  const char* pszWeapon = nullptr;
  if (pDatum == nullptr || FAILED(QebScript::AsText(pDatum, "VehicleWeapon", pszWeapon)) ||
      pszWeapon == nullptr || pszWeapon[0] == '\0')
    return;
  const int32_t iEquip = EquipEnum::FindEquipID(pszWeapon);
  const QebScript::Datum* pEquip = iEquip >= 0 ? EquipData::GetDatum(iEquip) : nullptr;
  const QebScript::Datum* pGadget = pEquip != nullptr ? pEquip->FindChild("Gadget") : nullptr;
  if (pGadget == nullptr) return;
  bool bManual = false;
  if (SUCCEEDED(QebScript::ToBool(pGadget, "ManualFireOfBullets", bManual))) m_bManualFire = bManual;
  float fDelay = 0.0f;
  // A negative or non-finite delay would spoil the toggle times, so the old ones stay. Zero is
  // accepted and makes the flash flip on each call.
  if (SUCCEEDED(QebScript::ToNumber(pGadget, "DelayBetweenBullets", fDelay)) && std::isfinite(fDelay) &&
      fDelay >= 0.0f) {
    m_fDelayBetweenBullets = fDelay;
    FlashTimes(fDelay, m_fFlashOn, m_fFlashOff);
  }
}

float StaticGun::LogicUpdate(float fLogicalTime) {
  bool bClear = true;
  // An empty seat or a running transition starts the count over, so the sight is held off for
  // another kTakeOverUpdates updates.
  if (!HasOccupantZarn() || IsTransitionAnimPlaying()) {
    m_iTakeOver = 0;
  } else if (++m_iTakeOver > kTakeOverUpdates) {
    // The clamp keeps the count from growing without end and within the range IsValidChain
    // accepts.
    m_iTakeOver = kTakeOverUpdates + 1;  // stays past the take-over
    bClear = false;
  }
  if (bClear) GetGadgetParams().m_OwnerFlags.Set(kOwnerFlag_LaserSight, false);
  return BaseVehicle::LogicUpdate(fLogicalTime);
}

bool StaticGun::UpdateFiringFlash(float t) {
  if (!GetGadgetParams().m_StateFlags.Get(6)) {
    m_bFlashShown = false;
    return false;
  }
  if (m_bManualFire) return m_bFlashShown = true;
  // The gun loop (kept in step with the firing by the sound update) starts
  // the flash afresh.
  if (!GetFlag(kFlag_GunLoop)) {
    // A toggle time of now, with the flash hidden, makes the test below show it in this same call.
    m_fNextFlashToggle = t;
    m_bFlashShown = false;
  }
  if (t >= m_fNextFlashToggle) {
    // The length is chosen from the state before the flip: a flash now shown is about to hide, so
    // it waits the hidden time.
    m_fNextFlashToggle = t + (m_bFlashShown ? m_fFlashOff : m_fFlashOn);
    m_bFlashShown = !m_bFlashShown;
  }
  return m_bFlashShown;
}

void StaticGun::UpdateAimAnim(float) {
  if (HasOccupantZarn())
    m_VLd.m_MeshDepth = kOccupiedMeshDepth;
  else
    ResetMeshDepth();
  const AnimChannel& aim = GetChannel(kChannel_Aiming);
  const GadgetParams& gp = GetGadgetParams();
  const bool bTransition = IsTransitionAnimPlaying();
  if (HasOccupantZarn() && IsControlled() && aim.m_Anim != -1 && !bTransition &&
      gp.m_RequestFlags.Get(GadgetParams::kRequest_AimPosition) && GetCurrentMesh() != nullptr) {
    // The aim position runs against the clip: 1 is its start, 0 its end, and 0.25 lands at three
    // quarters of its length.
    const float fTime = (1.0f - gp.m_OutAimPosition) * GetAnimLength(aim.m_Anim);
    PlayAnimOnChannel(kChannel_Aiming, aim.m_Anim, fTime, 1.0f, 0.0f, false, false);
    m_fAimTime = fTime;
  }
  if (!HasOccupantZarn() || bTransition) {
    // A copy with only the weight changed hides the clip and keeps the channel's other settings.
    AnimChannel hidden = GetChannel(kChannel_Aiming);
    hidden.m_Weight = 0.0f;
    PlayAnim(kChannel_Aiming, hidden);
  }
}

void StaticGun::UpdateFiringAnim(float fTime) {
  int32_t iShow = GetBaseAnim(kAnim_Aim);
  const int32_t iFiring = GetBaseAnim(kAnim_Firing);
  // Without a firing clip the flash is not stepped at all.
  if (iFiring >= 0 && UpdateFiringFlash(fTime)) iShow = iFiring;
  // Starting from the channel's present state keeps its time and weight, so the firing clip
  // appears at the angle the aim clip had.
  AnimChannel shown = GetChannel(kChannel_Aiming);
  shown.m_Anim = iShow;
  if (shown.m_Duration <= 0.0f) shown.m_Duration = GetAnimLength(iShow);
  PlayAnim(kChannel_Aiming, shown);
}

// Here the firing clip has a channel of its own, so the aiming channel stays on the aim clip and
// no flash is stepped.
void StaticDubstepGun::UpdateFiringAnim(float) {
  if (GetGadgetParams().m_StateFlags.Get(6))
    PlayAnimOnChannel(kChannel_Firing, GetBaseAnim(kAnim_Firing), -1.0f, 1.0f, 1.0f, true, false);
  else
    StopChannel(kChannel_Firing);
  AnimChannel shown = GetChannel(kChannel_Aiming);
  shown.m_Anim = GetBaseAnim(kAnim_Aim);
  if (shown.m_Duration <= 0.0f) shown.m_Duration = GetAnimLength(shown.m_Anim);
  PlayAnim(kChannel_Aiming, shown);
}

void StaticGun::RemoveFromPlay() {
  BaseVehicle::RemoveFromPlay();
  StopAllEffects();
}

void StaticGun::RegisterLogicalRanges() {
  BaseVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_iTakeOver,
                                 reinterpret_cast<const uint8_t*>(&m_iTakeOver) + sizeof(m_iTakeOver));
}

FLOW_DATA_DEFINE_CHAIN(StaticGun, BaseVehicle, m_iTakeOver)
FLOW_DATA_DEFINE_NAMES(StaticGun, BaseVehicle, m_iTakeOver)

bool StaticGun::IsValidChain(const uint8_t* pIn) {
  int32_t iCount = 0;
  std::memcpy(&iCount, pIn, sizeof(iCount));
  BaseVehicle::Data base;
  std::memcpy(static_cast<void*>(&base), pIn + kOwnDataSize, BaseVehicle::kOwnDataSize);
  // The upper bound is the value at which LogicUpdate parks the count.
  return iCount >= 0 && iCount <= kTakeOverUpdates + 1 && BaseVehicle::IsValidData(base);
}

uint32_t StaticGun::RestoreData(const uint8_t* pIn) {
  // Refused data changes nothing, yet the full size is still returned.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "StaticGun", &m_iTakeOver, pIn, kOwnDataSize);
  return kOwnDataSize + BaseVehicle::RestoreData(pIn + kOwnDataSize);
}

// --- the sniper ---

StaticSniper::StaticSniper() {
  m_Sway.m_Phase[0] = m_Sway.m_Phase[1] = 0.0f;
  m_Sway.m_Amplitude = 1.0f;
  m_Sway.m_Rate[0] = 3.0f;
  m_Sway.m_Rate[1] = 4.0f;
}

void StaticSniper::SetUp() {
  StaticGun::SetUp();
  // Repeats the constructor's values, so a gun set up again does not go on from its old phases.
  m_Sway.m_Phase[0] = m_Sway.m_Phase[1] = 0.0f;
  m_Sway.m_Amplitude = 1.0f;
  m_Sway.m_Rate[0] = 3.0f;
  m_Sway.m_Rate[1] = 4.0f;
}

// Steps both phases by t and tells whether the sight shows: the sum of the two sines must not be
// negative.
bool StaticSniper::StepSway(float t) {
  if (GetMeshIndex() == 0) return true;
  float afS[2];
  for (int32_t i = 0; i < 2; ++i) {
    float& p = m_Sway.m_Phase[i];
    const float r = m_Sway.m_Rate[i];
    p = p + r * t;
    // Phases count sine cycles. Taking off a rate of 3 or 4 removes whole cycles and leaves the
    // sine unchanged: 3.05 at rate 3 becomes 0.05.
    if (p > r) p = p - r;  // once, however large
    const float fArg = 6.2831855f * p;
    afS[i] = static_cast<float>(std::sin(static_cast<double>(fArg))) * m_Sway.m_Amplitude;
  }
  return afS[0] + afS[1] >= 0.0f;
}

float StaticSniper::LogicUpdate(float fLogicalTime) {
  // Must precede the base update, which clears the flag during a take-over; the phases advance
  // meanwhile.
  if (IsInPlay(false, false) && HasOccupantZarn() && IsControlled())
    GetGadgetParams().m_OwnerFlags.Set(kOwnerFlag_LaserSight, StepSway(fLogicalTime));
  return StaticGun::LogicUpdate(fLogicalTime);
}

void StaticSniper::RegisterLogicalRanges() {
  StaticGun::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_Sway, reinterpret_cast<const uint8_t*>(&m_Sway) + sizeof(m_Sway));
}

FLOW_DATA_DEFINE_CHAIN(StaticSniper, StaticGun, m_Sway)
FLOW_DATA_DEFINE_NAMES(StaticSniper, StaticGun, m_Sway)

uint32_t StaticSniper::RestoreData(const uint8_t* pIn) {
  SwayData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // A phase that is not a number would stay so through each later step and keep the sight off.
  for (float f : {own.m_Phase[0], own.m_Phase[1], own.m_Amplitude, own.m_Rate[0], own.m_Rate[1]})
    if (!std::isfinite(f)) return GetDataSize();
  // The whole chain is checked before any block is used.
  if (!StaticGun::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "StaticSniper", &m_Sway, pIn, kOwnDataSize);
  return kOwnDataSize + StaticGun::RestoreData(pIn + kOwnDataSize);
}
