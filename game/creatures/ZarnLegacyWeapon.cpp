// The creature's legacy weapon layer: maps the current equipment to a legacy
// weapon record and, from that record, sequences the aiming and firing
// states, the aim angle, the firing power and the legacy animation. The
// gadget of the equipment does the firing itself; this layer decides when
// the creature hands control to it.
//
// The parts that run in the job step (aim update and smoothing, the still
// check, the per-state ticks) run on a worker: they write the creature's own
// block only and ask for state changes through the pending state, which the
// next LogicUpdate carries out on the logic thread.
#include <cmath>
#include <cstdint>

#include "game/creatures/Zarn.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace ZarnLegacyLocal {

// Reporting is no guard. The callers below carry on after it, so each one still needs its own null
// check or fallback result.
void Report(int iLine, const char* pszText) { QebAssertFailed("Zarn2", iLine, pszText); }

// Record fields (byte offsets into the legacy weapon record).
constexpr uint32_t kClass = 40, kKind = 44, kLaunchMode = 48, kShotCountOrPower = 52,
                   kInitialPowerOrInterval = 56, kAnimKey16 = 88, kAnimKey32 = 92;
constexpr int32_t kClassLaunched = 1, kClassGun = 2, kClassPlaced = 3, kClassSpecial = 4;
// The launch mode decides how two record fields are read. A burst takes kShotCountOrPower as the
// number of shots and kInitialPowerOrInterval as the delay between them; a power-up launch takes
// the latter as a starting power in percent. Test the mode before reading either field.
constexpr int32_t kLaunchBurst = 1, kLaunchPowerUp = 2;
constexpr int32_t kSpecialRope = 3;
constexpr int32_t kJetPackIndex = 32;
// One aim step equals the grid of Quantise, so a step up or down moves the aim by exactly one
// notch: 128 steps cover the range 0 to 1.
constexpr float kAimStep = 1.0f / 128.0f;

// Up to four equipment ids share one legacy index. The indices must stay positive, since
// HookLegacyWeapon takes any result above zero as a weapon to select.
struct HookRow {
  int32_t m_Index;
  int32_t m_Equip[4];
};
// Legacy index of each equipment id (-1 ends a row).
constexpr HookRow kHookRows[] = {
    {1, {0, 52, 102, -1}},  {2, {22, 65, -1, -1}},   {4, {1, 53, 83, -1}},    {5, {2, 54, 88, -1}},
    {6, {3, 73, -1, -1}},   {7, {5, 61, 93, -1}},    {9, {6, 51, 86, -1}},    {10, {10, 58, 116, 117}},
    {11, {12, 49, 85, -1}}, {12, {15, 63, 100, -1}}, {13, {16, 76, -1, -1}},  {14, {17, 64, 95, -1}},
    {15, {18, 67, -1, -1}}, {16, {21, 68, 94, -1}},  {17, {20, 62, 84, -1}},  {18, {26, 59, 97, 103}},
    {19, {14, 98, -1, -1}}, {20, {11, 60, 92, -1}},  {21, {25, 71, 90, -1}},  {22, {8, 50, 87, -1}},
    {23, {27, 78, -1, -1}}, {24, {4, 75, 112, -1}},  {25, {40, -1, -1, -1}},  {26, {19, 79, 104, -1}},
    {27, {23, 66, -1, -1}}, {28, {24, 80, -1, -1}},  {32, {7, 57, -1, -1}},   {33, {9, 91, 99, -1}},
    {34, {13, 77, -1, -1}}, {35, {33, 81, -1, -1}},  {36, {31, 69, 108, -1}}, {37, {30, 72, 113, -1}},
    {38, {32, 70, -1, -1}}, {39, {34, 82, -1, -1}},  {40, {124, -1, -1, -1}}, {41, {122, -1, -1, -1}},
    {42, {125, -1, -1, -1}}};
constexpr int32_t kEquipZarnSelect = 28, kEquipSkipGo = 29, kEquipZarnSelectAdv = 56;

// Truncated to a multiple of 1/128.
float Quantise(float f) { return std::trunc(f * 128.0f) / 128.0f; }
// With fmax applied first, a NaN input comes out as lo, and limits given the wrong way round yield
// hi.
float Clamp(float f, float lo, float hi) { return std::fmin(hi, std::fmax(lo, f)); }

}  // namespace ZarnLegacyLocal

// Turns an equipment id into a legacy index or one of the kLegacyHook result codes. For example,
// 65 is found in the second row and gives 2, while 28 is in no row and gives kLegacyHook_Clear.
int32_t Zarn::GetLegacyHookForEquip(int32_t iEquip) {
  using namespace ZarnLegacyLocal;
  // Every slot of a row is looked at. The padding is skipped by its sign, so an iEquip of -1 can't
  // match it and pick up the first row that has a free slot.
  for (const HookRow& row : kHookRows)
    for (int32_t e : row.m_Equip)
      if (e >= 0 && e == iEquip) return row.m_Index;
  if (iEquip == kEquipZarnSelect || iEquip == kEquipSkipGo || iEquip == kEquipZarnSelectAdv)
    return kLegacyHook_Clear;
  if (iEquip == kEquip_Nothing) return kLegacyHook_Keep;
  return kLegacyHook_Missing;
}

// Looks up the record for m_WeaponIndex and returns null, with a report, when the table isn't
// there, the index is zero or less, or the table has no such entry. Callers for which having no
// weapon is normal test the index first to avoid the report.
const LegacyWeaponData::Record* Zarn::GetLegacyWeaponData() const {
  const LegacyWeaponData* pData = LegacyWeaponData::PeekInstance();
  const int32_t i = m_ZarnLd.m_WeaponIndex;
  const LegacyWeaponData::Record* pRecord =
      (pData != nullptr && i > 0) ? pData->GetLegacyWeapon(static_cast<uint32_t>(i)) : nullptr;
  if (pRecord == nullptr) ZarnLegacyLocal::Report(__LINE__, "GetLegacyWeaponData()");
  return pRecord;
}

// Picks the aiming animation from class and kind, and for two kinds from a further key in the
// record. A result of 0 means that there is no record or no animation for it. LegacyAimSmoothing
// compares the running animation with this number, and PreFiring starts it.
int32_t Zarn::GetLegacyAimAnim() const {
  using namespace ZarnLegacyLocal;
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (w == nullptr) return 0;
  const int32_t iKind = w->At(kKind);
  switch (w->At(kClass)) {
    case kClassLaunched:
      switch (iKind) {
        case 1:
          return 35;
        case 3:
          return 30;
        case 4:
          return 36;
        case 5:
          return 34;
        case 9:
          return 31;
        case 11:
          return 32;
        case 12:
          return 33;
        case 2:
          switch (w->At(kAnimKey32)) {
            case 20:
              return 22;
            case 37:
              return 39;
            case 49:
              return 55;
            case 50:
              return 56;
            default:
              break;
          }
          break;
        default:
          break;
      }
      break;
    case kClassGun:
      if (iKind == 1) return 80;
      if (iKind == 2) {
        // Only the low 16 bits of this field are the key; whatever the upper half holds must not
        // affect the match. A value of 0x0001002A is masked to 42 and gives animation 69.
        switch (w->At(kAnimKey16) & 0xFFFF) {
          case 42:
            return 69;
          case 43:
            return 54;
          case 46:
            return 70;
          case 90:
            return 71;
          default:
            break;
        }
      }
      break;
    case kClassPlaced:
      return 89;
    case kClassSpecial:
      switch (iKind) {
        case 1:
          return 81;
        case 2:
          return 82;
        case 3:
          return 15;
        case 4:
          return 83;
        case 5:
          return 72;
        case 7:
          return 16;
        case 6:
          Report(__LINE__, "0&&\"not impl special\"");
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  Report(__LINE__, "0&&\"unknown legacy weapon for its aiming animation\"");
  return 0;
}

// Brings the legacy weapon in line with the current equipment. kLegacyHook_Keep matches no branch,
// so the weapon selected before stays as it is.
void Zarn::HookLegacyWeapon() {
  if (IsOutOfPlay()) return;
  const int32_t iHook = GetLegacyHookForEquip(m_ZarnLd.m_CurrentEquip);
  if (iHook > 0) {
    SelectLegacyWeapon(iHook);
  } else if (iHook == kLegacyHook_Clear) {
    // This test needs the old index, so it has to come before the index is cleared.
    if (m_ZarnLd.m_WeaponIndex == ZarnLegacyLocal::kJetPackIndex) SetTaskType(TaskType_Zarn);
    m_ZarnLd.m_WeaponIndex = kWeaponIndex_None;
  } else if (iHook == kLegacyHook_Missing) {
    ZarnLegacyLocal::Report(
        __LINE__,
        "0&&\"hook missing (vehicle weapon manually equipped?) - this will go when the weapon "
        "enum changes over to EquipEnum (when all weapons are ported)\"");
  }
}

// Stores the new index and, if the creature is standing or aiming, moves it to the state the
// weapon calls for. In other states just the index and the flag change, and the running state goes
// on.
void Zarn::SelectLegacyWeapon(int32_t iIndex) {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  // The index must be written before the record is fetched, because GetLegacyWeaponData reads it
  // from the block.
  d.m_WeaponIndex = iIndex;
  d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_LegacyWeaponInUse);
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (d.m_WeaponIndex == kWeaponIndex_None) Report(__LINE__, "m_Ld.m_WeaponIndex");
  if (!IsCurrent()) Report(__LINE__, "IsCurrent()");
  if (w == nullptr) return;
  const int32_t iClass = w->At(kClass);
  if (iClass < kClassLaunched || iClass > kClassSpecial) {
    QebPrintf("unknown type=%d\n", iClass);
    Report(__LINE__, "0&&\"unknown legacy weapon type\"");
  }
  const int32_t s = GetStateOrPending();
  if (s != ZarnState_Standing && s != ZarnState_Aiming) return;
  // Aiming is left and entered again, so that its entry runs for the new
  // weapon.
  if (s == ZarnState_Aiming) SetState(ZarnState_Standing);
  const int32_t iKind = w->At(kKind);
  // The first three classes are aimed whatever their kind. Of the special class, kinds 1 to 5 go
  // to Aiming and kinds 6 and 7 are left standing without a report.
  if (iClass == kClassLaunched || iClass == kClassGun || iClass == kClassPlaced)
    SetState(ZarnState_Aiming);
  else if (iClass == kClassSpecial && iKind >= 1 && iKind <= 5)
    SetState(ZarnState_Aiming);
  else if (!(iClass == kClassSpecial && (iKind == 6 || iKind == 7)))
    Report(__LINE__, "0&&\"legacy weapon without an aiming rule\"");
}

// Does nothing without a weapon, so a second call is harmless. The way out of an aiming or firing
// state goes through the pending state, replacing a request made earlier in the same step.
void Zarn::DropLegacyWeapon() {
  Data& d = m_ZarnLd;
  if (d.m_WeaponIndex == kWeaponIndex_None) return;
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Aiming || s == ZarnState_Powerup || s == ZarnState_PreFiring ||
      s == ZarnState_PostFiring || s == ZarnState_RepeatFiring || s == ZarnState_InitialFiringNinjaRope ||
      s == ZarnState_GadgetControl) {
    d.m_StatePending = ZarnState_Standing;
    QebPrintf("  forcing zarn out of aiming/firing state\n");
  }
  d.m_WeaponIndex = kWeaponIndex_None;
  d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_LegacyWeaponInUse);
}

// Asks for Aiming once a standing creature holds a weapon that can be aimed. A pending state
// counts as the current one, so a change already requested isn't overwritten.
void Zarn::LegacyStillToAiming() {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  if (d.m_WeaponIndex == kWeaponIndex_None || GetStateOrPending() != ZarnState_Standing) return;
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (w == nullptr) return;
  const int32_t iKind = w->At(kKind);
  // These special kinds have no aiming phase from standing; a fire press on the ground leaves them
  // in Standing too.
  if (w->At(kClass) == kClassSpecial && (iKind == 1 || iKind == 6 || iKind == 7)) return;
  d.m_StatePending = ZarnState_Aiming;
}

void Zarn::LegacyAimUpdate() {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  if (d.m_WeaponIndex == kWeaponIndex_None || GetStateOrPending() != ZarnState_Aiming) return;
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (w == nullptr) return;
  const int32_t iClass = w->At(kClass), iKind = w->At(kKind);
  // Entry 0 is up and entry 1 is down; both held together cancel out. One step up from 0.5 gives
  // 65/128, which is 0.5078125.
  const float fStep = (d.m_MoveRequests[0] ? kAimStep : 0.0f) - (d.m_MoveRequests[1] ? kAimStep : 0.0f);
  float& aim = d.m_AimState[1];
  if (iClass == kClassLaunched) {
    aim += fStep;
    if (iKind == 10) aim = Clamp(aim, 0.25f, 0.75f);
  } else if (iClass == kClassSpecial && iKind == kSpecialRope) {
    aim = Clamp(aim + fStep, m_Tun.fRopeAimMin, m_Tun.fRopeAimMax);
  } else {
    // The other weapons keep the aim they had on entering Aiming; the up and down requests don't
    // move it.
    return;
  }
  // Truncation follows the rope limits, so the stored aim is on the 1/128 grid even at a limit. A
  // limit of 0.3 would be stored as 38/128, or 0.296875.
  aim = Clamp(Quantise(aim), 0.0f, 1.0f);
}

// Runs only for weapons whose Aiming entry set kZarn_LegacyWeaponInUse. It eases the displayed
// frame and the last two aim values towards their targets and leaves the aim itself,
// m_AimState[1], untouched.
void Zarn::LegacyAimSmoothing() {
  Data& d = m_ZarnLd;
  if (!(d.m_ZarnFlags & kZarn_LegacyWeaponInUse) || d.m_WeaponIndex == kWeaponIndex_None) return;
  const float fAim = d.m_AimState[1];
  LegacyAnim& a = d.m_LegacyAnim;
  // Other animations use their frame for their own progress, so the aim may drive it only while
  // the aiming animation runs. Each step covers 30% of the gap: from frame 0.5 with an aim of 0.6
  // the next frame is 0.53. Close to the target it snaps, as easing alone would take very long to
  // arrive.
  if (a.m_Number == GetLegacyAimAnim() && a.m_Frame != fAim)
    a.m_Frame = std::fabs(a.m_Frame - fAim) < 0.0055555557f ? fAim : 0.3f * fAim + 0.7f * a.m_Frame;
  // Approaches 1 from the zero set on entering Aiming: 0.2, 0.36, 0.488 and so on.
  d.m_AimState[2] = 0.8f * d.m_AimState[2] + 0.2f;
  d.m_AimState[3] = 0.8f * d.m_AimState[3] + 0.2f * fAim;
}

// On the ground, a press sets the power, the shot count and the facing, then chooses the state
// that leads to the shot. In a jump, a landing or a fall only the special class responds. In other
// states the press is ignored.
void Zarn::LegacyFirePress() {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  const int32_t s = GetStateOrPending();
  const int32_t* r = d.m_MoveRequests;  // up, down, left, right
  if (s == ZarnState_Standing || s == ZarnState_Walking || s == ZarnState_Aiming) {
    if (d.m_WeaponIndex == kWeaponIndex_None) return;
    const LegacyWeaponData::Record* w = GetLegacyWeaponData();
    if (w == nullptr) return;
    const int32_t iClass = w->At(kClass), iKind = w->At(kKind);
    // Clears what the previous shot left behind and assumes a single shot; the branches below
    // raise the power or the count where the record asks for it.
    d.m_AimState[0] = 0.0f;
    d.m_repeat_pos = d.m_repeat_max = 1;
    // Right alone gives 1 and left alone gives -1. Equal requests would give 0, which is no
    // direction, so the facing is kept.
    if (r[2] != r[3]) d.m_Facing = r[3] - r[2];
    // The rope has a firing state of its own and must leave before the switch, whose special
    // branch would report it.
    if (iClass == kClassSpecial && iKind == kSpecialRope) {
      SetState(ZarnState_InitialFiringNinjaRope);
      return;
    }
    switch (iClass) {
      case kClassLaunched: {
        const int32_t iMode = w->At(kLaunchMode);
        if (iMode == kLaunchBurst) {
          d.m_repeat_max = w->At(kShotCountOrPower);
          SetState(ZarnState_PreFiring);
        } else if (iMode == kLaunchPowerUp) {
          const int32_t iPercent = w->At(kInitialPowerOrInterval);
          // A starting power skips the power-up: 75 becomes 0.75 and the shot goes straight to
          // PreFiring. With 0 the creature enters Powerup and stays there until LegacyFireRelease.
          if (iPercent != 0) {
            d.m_AimState[0] = static_cast<float>(iPercent) / 100.0f;
            SetState(ZarnState_PreFiring);
          } else {
            SetState(ZarnState_Powerup);
          }
        } else {
          Report(__LINE__, "0&&\"unknown launch mode\"");
        }
        // For these kinds Aiming replaces the PreFiring or Powerup chosen just above, so this has
        // to stay after the launch mode is handled.
        if (iKind == 3 || iKind == 7 || iKind == 11 || iKind == 12) SetState(ZarnState_Aiming);
        break;
      }
      case kClassGun:
        if (iKind == 1 || iKind == 2) {
          d.m_AimState[0] = iKind == 1 ? 0.05f : static_cast<float>(w->At(kShotCountOrPower)) / 100.0f;
          SetState(ZarnState_PreFiring);
        } else {
          Report(__LINE__, "0&&\"unknown gun kind\"");
        }
        break;
      case kClassPlaced:
        SetState(ZarnState_PreFiring);
        break;
      case kClassSpecial:
        if (iKind == 1 || iKind == 6 || iKind == 7)
          SetState(ZarnState_Standing);
        else if (iKind == 2 || iKind == 4 || iKind == 5)
          SetState(ZarnState_PreFiring);
        else
          Report(__LINE__, "0&&\"not impl special\"");
        break;
      default:
        Report(__LINE__, "0&&\"unknown legacy weapon type\"");
        break;
    }
    // Catches a burst record whose shot count is zero or negative.
    if (d.m_repeat_max < 1) Report(__LINE__, "m_Ld.m_repeat_max>=1");
    return;
  }
  if (s == ZarnState_PreJump || s == ZarnState_Jumping || s == ZarnState_Landing || s == ZarnState_Falling) {
    if (d.m_WeaponIndex == kWeaponIndex_None) return;
    const LegacyWeaponData::Record* w = GetLegacyWeaponData();
    if (w == nullptr || w->At(kClass) != kClassSpecial) return;
    const int32_t iKind = w->At(kKind);
    // In the air there is no PreFiring phase, so these two kinds fire within the press itself.
    if (iKind == 1 || iKind == 7) {
      LegacyInstantSpecial();
    } else if (iKind == kSpecialRope) {
      if (!d.m_WalkingBlocked && !d.m_bRopeInUse)
        d.m_AimState[1] = Clamp(d.m_AimState[1], m_Tun.fRopeAimMin, m_Tun.fRopeAimMax);
    } else if (iKind == 6) {
      d.m_StatePending = ZarnState_GadgetControl;
    }
  }
}

// LegacyFire checks the repeat counters and reads the record through the weapon index, so the
// counters are set first and the weapon is dropped last.
void Zarn::LegacyInstantSpecial() {
  Data& d = m_ZarnLd;
  d.m_AimState[0] = 0.0f;
  d.m_repeat_pos = d.m_repeat_max = 1;
  LegacyFire();
  DropLegacyWeapon();
}

void Zarn::LegacyFireRelease() {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  if (d.m_WeaponIndex == kWeaponIndex_None || IsInVehicle() || IsUsingStaticGun()) return;
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (w == nullptr) return;
  const int32_t iClass = w->At(kClass), iKind = w->At(kKind);
  if (iClass == kClassLaunched) {
    // Letting go ends the power-up, and the power reached by then is the one fired with. In other
    // states the release changes nothing for this class.
    if (GetStateOrPending() == ZarnState_Powerup) SetState(ZarnState_PreFiring);
  } else if (iClass == kClassPlaced) {
    // Unlike the launched class, this branch doesn't look at the current state before going to
    // Standing.
    SetState(ZarnState_Standing);
  } else if (iClass == kClassSpecial && (iKind < 1 || iKind > 7)) {
    Report(__LINE__, "0&&\"not impl special\"");
  }
}

// Carries out one shot of the sequence. It is called from the PreFiring tick and from
// LegacyInstantSpecial, and its result is the state it leaves pending.
void Zarn::LegacyFire() {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  if (d.m_WeaponIndex == kWeaponIndex_None) Report(__LINE__, "m_Ld.m_WeaponIndex");
  if (d.m_repeat_max == 0) Report(__LINE__, "m_Ld.m_repeat_max");
  if (d.m_repeat_pos > d.m_repeat_max) Report(__LINE__, "m_Ld.m_repeat_pos<=m_Ld.m_repeat_max");
  const LegacyWeaponData::Record* w = GetLegacyWeaponData();
  if (w == nullptr) return;
  const int32_t iClass = w->At(kClass), iKind = w->At(kKind);
  if (iClass == kClassLaunched) {
    const int32_t iMode = w->At(kLaunchMode);
    if (iMode != kLaunchBurst && iMode != kLaunchPowerUp) Report(__LINE__, "0&&\"unknown launch mode\"");
    // The shot's spread is drawn from the numbers drawn for this tick.
    (void)GetThreadedRand();
  }
  // Hand-over to the gadget. A burst keeps its own sequence (PostFiring,
  // RepeatFiring, the next shot's PreFiring) while its gadget fires.
  const bool bBurst = iClass == kClassLaunched && w->At(kLaunchMode) == kLaunchBurst;
  // Bursts and special kind 6 request nothing here. The PreFiring tick sees from the unchanged
  // state that it must go on to PostFiring itself.
  if (iClass == kClassSpecial && iKind == kSpecialRope)
    d.m_StatePending = ZarnState_InitialFiringNinjaRope;
  else if (!(iClass == kClassSpecial && iKind == 6) && !bBurst)
    d.m_StatePending = ZarnState_GadgetControl;
}

// Advances the firing sequence by one tick. A burst of three runs PreFiring, PostFiring and
// RepeatFiring three times, with m_repeat_pos going from 1 to 3, and then returns to Standing. The
// countdowns and delays used here are loaded by LegacyStateEntry.
void Zarn::LegacyStateTick(int32_t iState) {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  if (iState == ZarnState_Standing) {
    // The idle animation, kept running once it is set.
    if (d.m_LegacyAnim.m_Number != 14) SetLegacyAnim(14);
    return;
  }
  // A missing weapon is allowed and reads as class 0 and kind 0, so PostFiring and RepeatFiring
  // can still run to their end after the weapon is dropped.
  const LegacyWeaponData::Record* w = d.m_WeaponIndex != kWeaponIndex_None ? GetLegacyWeaponData() : nullptr;
  const int32_t iClass = w != nullptr ? w->At(kClass) : 0, iKind = w != nullptr ? w->At(kKind) : 0;
  switch (iState) {
    case ZarnState_PreFiring: {
      const bool bWaitsForAnim =
          iClass == kClassPlaced || (iClass == kClassSpecial && (iKind == 1 || iKind == 7));
      // The countdown doesn't start until the animation has reached its last frame, 1.0. A
      // simulation copy doesn't wait for it.
      if (bWaitsForAnim && !IsSimulationCopy() && d.m_LegacyAnim.m_Frame < 1.0f) return;
      // A countdown of n lets n ticks pass and fires on the one after: the usual 1 fires on the
      // second tick, 20 on the twenty-first.
      if (d.m_FiringCountdown-- > 0) return;
      LegacyFire();
      // Only when LegacyFire asked for no other state; an unconditional write would undo its
      // hand-over to the gadget or the rope.
      if (GetStateOrPending() == ZarnState_PreFiring) d.m_StatePending = ZarnState_PostFiring;
      return;
    }
    case ZarnState_PostFiring:
      if (d.m_FiringCountdown-- <= 0) d.m_StatePending = ZarnState_RepeatFiring;
      return;
    case ZarnState_RepeatFiring:
      if (d.m_repeat_pos < d.m_repeat_max) {
        // The delay shrinks by 20 a tick, so an interval of 100 starts the next shot on the fifth
        // tick and 50 on the third. The PreFiring entry loads it again for each shot.
        d.m_RepeatDelay -= 20;
        if (d.m_RepeatDelay <= 0) {
          ++d.m_repeat_pos;
          d.m_StatePending = ZarnState_PreFiring;
        }
        return;
      }
      // All shots are out: the payload manager notes the legacy shot.
      if (const uint32_t uKind = EquipEnum::GetPayloadID(d.m_CurrentEquip);
          uKind > static_cast<uint32_t>(PayloadEnum::kPayload_None) &&
          uKind < static_cast<uint32_t>(PayloadEnum::kPayload_Max)) {
        if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->NoteLegacyFire(uKind);
      }
      // Reached whether or not the shot could be noted, so equipment without a valid payload still
      // ends its sequence.
      d.m_StatePending = ZarnState_Standing;
      return;
    default:
      return;
  }
}

// Prepares animation, aim and timers for the state being entered. iAnim and fFrame let a new
// animation take over at the frame of the running one instead of jumping.
void Zarn::LegacyStateEntry(int32_t iNewState, int32_t iOldState, int32_t iAnim, float fFrame) {
  using namespace ZarnLegacyLocal;
  Data& d = m_ZarnLd;
  // Roping is handled before the weapon lookup because it needs no weapon.
  if (iNewState == ZarnState_Roping) {
    SetLegacyAnim(19);
    return;
  }
  const LegacyWeaponData::Record* w = nullptr;
  if (iNewState == ZarnState_Aiming && d.m_WeaponIndex == kWeaponIndex_None) {
    Report(__LINE__, "m_Ld.m_WeaponIndex != WeaponIndex_None");
    return;
  }
  if (d.m_WeaponIndex != kWeaponIndex_None) w = GetLegacyWeaponData();
  if (w == nullptr) return;
  const int32_t iClass = w->At(kClass), iKind = w->At(kKind);
  float& aim = d.m_AimState[1];
  switch (iNewState) {
    case ZarnState_Aiming: {
      if (iClass == 0) {
        // Records without a class serve the computer player's phantoms only.
        if (!IsSimulationCopy()) Report(__LINE__, "IsPhantomEntity()");
        return;
      }
      d.m_AimState[0] = 0.0f;
      // Coming back from a shot, the animation, the aim and the in-use flag are still right, and
      // setting them again would restart the animation.
      if (iOldState == ZarnState_RepeatFiring) return;
      ResetLegacyAnim();
      d.m_AimState[2] = 0.0f;
      if (iOldState == ZarnState_Standing && iClass == kClassSpecial) {
        if (iKind == 2) {
          SetLegacyAnim(27);
          // The upper limit isn't on the 1/128 grid: an aim of 0.9 is clamped to 0.85 and then
          // truncated to 108/128, or 0.84375.
          aim = Quantise(Clamp(aim, 0.5f, 0.85f));
        } else if (iKind == kSpecialRope) {
          SetLegacyAnim(18);
          aim = Quantise(Clamp(aim, m_Tun.fRopeAimMin, m_Tun.fRopeAimMax));
        }
      }
      d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_LegacyWeaponInUse);
      const int32_t iIndex = d.m_WeaponIndex;
      // The flag turns on LegacyAimSmoothing. Bursts and the listed indices go without it, and it
      // was cleared just above so that an earlier weapon's flag can't linger.
      if (iClass == kClassLaunched && w->At(kLaunchMode) != kLaunchBurst && iIndex != 1 && iIndex != 2 &&
          iIndex != 4 && iIndex != 5 && iIndex != 6 && iIndex != 24)
        d.m_ZarnFlags |= kZarn_LegacyWeaponInUse;
      if (iClass == kClassSpecial && iKind == 5) {
        // This kind has three aim positions: 3/8, 4/8 and 5/8. The aim is rounded to the nearest
        // eighth and then limited, so 0.45 becomes 0.5 and 0.7, rounded to 6/8, becomes 0.625.
        int32_t iEighths = static_cast<int32_t>(aim * 8.0f + 0.5f);
        iEighths = iEighths < 3 ? 3 : iEighths > 5 ? 5 : iEighths;
        aim = static_cast<float>(iEighths) / 8.0f;
      }
      aim = Quantise(aim);
      SetLegacyAnim(85);
      return;
    }
    case ZarnState_PreFiring: {
      // The power stays: the press (or the power-up) has just set the power
      // this shot is fired with.
      d.m_FiringCountdown = 1;
      const int32_t iAimAnim = GetLegacyAimAnim();
      // If the aiming animation is already running, only its frame is moved to the exact aim,
      // which avoids a restart and drops any lag left by the smoothing.
      if (iAnim == iAimAnim)
        SetLegacyAnimFrame(aim);
      else
        SetLegacyAnim(iAimAnim, aim);
      d.m_RepeatDelay = 0;
      if (iClass == kClassLaunched) {
        // In the other launch mode this field is a power in percent and must not be taken as a
        // delay.
        if (w->At(kLaunchMode) == kLaunchBurst) d.m_RepeatDelay = w->At(kInitialPowerOrInterval);
        if (iKind == 5) d.m_FiringCountdown = 20;
      } else if (iClass == kClassSpecial) {
        // These animations replace the aiming one set above. The tick holds the shot of kinds 1
        // and 7 until theirs has finished, but not that of kind 4.
        if (iKind == 1) {
          SetLegacyAnim(57);
        } else if (iKind == 4) {
          SetLegacyAnim(58);
        } else if (iKind == 7) {
          d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_LegacyWeaponInUse);
          SetLegacyAnim(59);
        }
      }
      return;
    }
    case ZarnState_PostFiring: {
      // Zero leaves PostFiring on the first tick. The kinds below that need time to show their
      // animation set a longer countdown; 5, for instance, leaves on the sixth tick.
      d.m_FiringCountdown = 0;
      if (iClass == kClassLaunched) {
        switch (iKind) {
          case 1:
            SetLegacyAnim(87, fFrame);
            d.m_FiringCountdown = 2;
            break;
          case 2:
            SetLegacyAnim(28, fFrame);
            d.m_FiringCountdown = 5;
            break;
          case 4:
            SetLegacyAnim(86, fFrame);
            break;
          case 5:
            SetLegacyAnim(88, fFrame);
            d.m_FiringCountdown = 10;
            break;
          default:
            break;
        }
      } else if (iClass == kClassGun) {
        SetLegacyAnim(28, 0.5f);
        d.m_FiringCountdown = 5;
      } else if (iClass == kClassSpecial && iKind == 2) {
        SetLegacyAnim(85, fFrame);
        d.m_FiringCountdown = 25;
      }
      return;
    }
    case ZarnState_RepeatFiring: {
      // Launched kinds other than 2 go back to the aiming animation after each shot. Kind 2 and
      // guns do so only while shots remain, so the animation of their last shot is left running.
      // The remaining classes keep what they have.
      const bool bShotsLeft = d.m_repeat_pos != d.m_repeat_max;
      const bool bSets =
          (iClass == kClassLaunched && iKind != 2) ||
          ((iClass == kClassLaunched && iKind == 2) || iClass == kClassGun ? bShotsLeft : false);
      if (bSets) {
        const int32_t iAimAnim = GetLegacyAimAnim();
        if (d.m_LegacyAnim.m_Number != iAimAnim) SetLegacyAnim(iAimAnim, fFrame);
      }
      return;
    }
    default:
      return;
  }
}
