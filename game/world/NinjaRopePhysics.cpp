/*
 * Drives one rope for a roper, one logic step per Update call: the hook flies out along an aim
 * angle, catches on solid landscape, and the roper then swings and reels until release, refire or
 * finish. Setters such as SetInputs and SetAim only store requests in the logical block m_RopeLd,
 * and Update acts on them in a fixed order: loss check, flight, hanging input, fire request,
 * release request, damage. Nothing moves without a roper, and a finished state stays idle until it
 * is changed from outside Update. The graphics methods only read the block, which is also what is
 * saved, restored and checksummed.
 */
#include "game/world/NinjaRopePhysics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/CommentaryMan.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseFlowLogic.h"
#include "game/progression/StatsMan.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_NinjaRopePhysicsInfo = {
    "NinjaRopePhysics", 0, sizeof(NinjaRopePhysics), &CLSID_NinjaRopePhysics, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass NinjaRopePhysics::c_class(&s_NinjaRopePhysicsInfo, &BaseEntity::c_class,
                                       &QebCreateTracked<NinjaRopePhysics>, kCategoryEntity, nullptr);

namespace NinjaRopePhysicsLocal {
constexpr float kTwoPi = 6.28318530717958647692f;

// Turns a fraction of a full circle into a unit step, sine in x and cosine in y: 0 gives (0, 1),
// 0.25 gives (1, 0) and 0.5 gives (0, -1). The unit length lets callers use step counts as
// distances.
void AimDirection(float fTurns, float& fDx, float& fDy) {
  XMath::SinCos(kTwoPi * fTurns, &fDx, &fDy);
}

float Clamp(float f, float fMin, float fMax) { return f < fMin ? fMin : (f > fMax ? fMax : f); }
}  // namespace NinjaRopePhysicsLocal

NinjaRopePhysics::NinjaRopePhysics() { ResetRope(); }

NinjaRopePhysics::~NinjaRopePhysics() = default;

// Accepts a block only if its checked fields are in range. The state test relies on kState_Idle
// being the lowest state and kState_Finished2 the highest, so a state added outside that span
// would be refused.
bool NinjaRopePhysics::IsValidData(const Data& d) {
  auto stateOk = [](int32_t s) { return s >= kState_Idle && s <= kState_Finished2; };
  auto flagOk = [](uint8_t b) { return b <= 1; };
  // Lengths and places far beyond any land, NaN among them, are refused:
  // the rope converts them to whole pixels.
  auto placeOk = [](float f) { return f > -kPlaceLimit && f < kPlaceLimit; };
  return stateOk(d.m_State) && stateOk(d.m_PrevState) && flagOk(d.m_Attached) && flagOk(d.m_Firing) &&
         flagOk(d.m_SwingApplied) && flagOk(d.m_Missed) && flagOk(d.m_Hooked) && flagOk(d.m_ReleaseRequest) &&
         flagOk(d.m_ReleasedOnce) && placeOk(d.m_Travelled) && placeOk(d.m_HookX) && placeOk(d.m_HookY) &&
         placeOk(d.m_AimAngle) && placeOk(d.m_AimValue) && d.m_WholeLength >= 0 &&
         d.m_WholeLength < XMath::kCoordinateLimit && d.m_RopesLeft >= 0 &&
         d.m_RopesLeft <= kUnlimitedRopesToo;
}

void NinjaRopePhysics::ResetRope() {
  // The watch marks the block as written so that its checksum hash is renewed; any new method that
  // writes m_RopeLd needs one too.
  const auto watch = WatchLogical(m_RopeLd);
  GameOptions::GetFloat("NinjaRopeAimAngleMin", m_AimAngleMin);
  GameOptions::GetFloat("NinjaRopeAimAngleMax", m_AimAngleMax);
  // The whole block is cleared as bytes, any padding included, because the checksum text is built
  // from its raw bytes.
  std::memset(&m_RopeLd, 0, sizeof(m_RopeLd));
  m_RopeLd.m_HookX = m_RopeLd.m_HookY = 0.0f;
  // A reset gives back an unlimited supply, so a limited rope count has to be set after it, not
  // before.
  m_RopeLd.m_RopesLeft = kUnlimitedRopes;
  m_pRoper = nullptr;
}

void NinjaRopePhysics::ReadSettings(const QebScript::Datum* pDatum) {
  struct Setting {
    const char* pszName;
    float* pValue;
  };
  const Setting settings[] = {{"NinjaRopeMinLength", &m_MinLength},
                              {"NinjaRopeMaxLength", &m_MaxLength},
                              {"NinjaRopeFireSpeed", &m_FireSpeed},
                              {"NinjaRopeReelSpeed", &m_ReelSpeed},
                              {"NinjaRopeSwingSpeed", &m_SwingSpeed}};
  // Each setting is read on its own, so one failure asserts and the others are still read. A null
  // datum asserts once per setting and leaves the values as they were.
  for (const Setting& s : settings) {
    const HRESULT hr = pDatum != nullptr ? QebScript::ToNumber(pDatum, s.pszName, *s.pValue) : E_FAIL;
    if (hr < 0) QebAssertFailed("NinjaRopePhysics", __LINE__, "XSUCCEEDED(Result)");
  }
}

void NinjaRopePhysics::SetSettings(float fMinLength, float fMaxLength, float fFireSpeed, float fReelSpeed,
                                   float fSwingSpeed) {
  m_MinLength = fMinLength;
  m_MaxLength = fMaxLength;
  m_FireSpeed = fFireSpeed;
  m_ReelSpeed = fReelSpeed;
  m_SwingSpeed = fSwingSpeed;
}

// Replaces the whole input set on each call. A fire request that Update has not yet taken is lost
// if a second call passes bFire as false.
void NinjaRopePhysics::SetInputs(bool bLeft, bool bRight, bool bReelIn, bool bReelOut, bool bFire,
                                 bool bFacingRight) {
  const auto watch = WatchLogical(m_RopeLd);
  m_RopeLd.m_SwingLeft = bLeft ? 1 : 0;
  m_RopeLd.m_SwingRight = bRight ? 1 : 0;
  m_RopeLd.m_ReelIn = bReelIn ? 1 : 0;
  m_RopeLd.m_ReelOut = bReelOut ? 1 : 0;
  m_RopeLd.m_FireRequest = bFire ? 1 : 0;
  m_RopeLd.m_FacingRight = bFacingRight ? 1 : 0;
}

// Maps degrees to a half-circle fraction, inverted: 45 becomes (180 - 45) / 180 = 0.75, then the
// configured aim limits apply.
void NinjaRopePhysics::SetAim(float fDegrees) {
  const auto watch = WatchLogical(m_RopeLd);
  m_RopeLd.m_AimValue = NinjaRopePhysicsLocal::Clamp((180.0f - fDegrees) / 180.0f, m_AimAngleMin, m_AimAngleMax);
}

void NinjaRopePhysics::UseNormalRopeLimit() {
  if (m_pRoper != nullptr) m_pRoper->UseRopeTopLimit();
}

void NinjaRopePhysics::FireAtAim() {
  const auto watch = WatchLogical(m_RopeLd);
  const float fAim = NinjaRopePhysicsLocal::Clamp(m_RopeLd.m_AimValue, m_AimAngleMin, m_AimAngleMax);
  m_RopeLd.m_AimValue = fAim;
  // Halving turns the half-circle value into full turns, and the left-facing form mirrors it in x.
  // An aim of 0.75 gives 0.375 turns, about (0.71, -0.71), facing right and 0.625 turns, about
  // (-0.71, -0.71), facing left.
  Fire(m_RopeLd.m_FacingRight != 0 ? fAim * 0.5f : (2.0f - fAim) * 0.5f);
}

void NinjaRopePhysics::Fire(float fAimTurns) {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  // A hook already in flight is not restarted, so firing again during the flight has no effect on
  // it.
  if (d.m_Firing) return;
  d.m_AimAngle = fAimTurns;
  d.m_Travelled = 0.0f;
  d.m_WholeLength = 0;
  d.m_Firing = 1;
  d.m_Missed = 0;
  // Kept so that a miss can put the rope back into the state it was fired from.
  d.m_PrevState = d.m_State;
  d.m_State = kState_Firing;
  if (m_pRoper != nullptr && m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
}

void NinjaRopePhysics::Cancel() {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  if (d.m_Firing) return;
  d.m_PrevState = d.m_State;
  d.m_State = kState_Idle;
  if (m_pRoper != nullptr && m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
}

// Takes the state by value on purpose: UpdateFiring passes m_PrevState itself, which is
// overwritten here before iState is used.
void NinjaRopePhysics::SetState(int32_t iState) {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  d.m_PrevState = d.m_State;
  d.m_State = iState;
  if (m_pRoper != nullptr) {
    // Attaching is the one change that must leave the roper on the rope; with a roper present,
    // every other state takes it off.
    if (iState == kState_Attached) {
      d.m_SwingApplied = 0;
      m_pRoper->UseRopingRopeTopLimit();
      return;
    }
    if (m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
  }
  if (iState == kState_Finished || iState == kState_Finished2) d.m_ReleaseRequest = 1;
}

void NinjaRopePhysics::Detach() {
  const auto watch = WatchLogical(m_RopeLd);
  if (m_pRoper != nullptr && m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
  m_RopeLd.m_ReleaseRequest = 1;
  m_RopeLd.m_Hooked = 0;
  m_RopeLd.m_Firing = 0;
}

// Walks from the start point in steps of (dx, dy) and returns the index of the first solid point,
// or -1. Both ends are tested, so a count of 3 checks four points and index 0 is the start itself.
// A missing landscape mask counts as no land.
int32_t NinjaRopePhysics::FindLandStep(float x, float y, float dx, float dy, int32_t iCount) {
  if (iCount < 0) return -1;
  CollisionMasks* pMasks = CollisionMasks::PeekInstance();
  const CollisionMask* pLand = pMasks != nullptr ? pMasks->GetMask(CollisionMask_Landscape) : nullptr;
  if (pLand == nullptr) return -1;
  for (int32_t i = 0; i <= iCount; ++i) {
    if (pLand->IsSolidAt(XMath::TruncToInt32(x, XMath::kCoordinateLimit),
                         XMath::TruncToInt32(y, XMath::kCoordinateLimit)))
      return i;
    x += dx;
    y += dy;
  }
  return -1;
}

void NinjaRopePhysics::UpdateFiring() {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  if (!d.m_Firing || m_pRoper == nullptr) return;
  if (m_pRoper->IsInSea()) {
    d.m_Firing = 0;
    return;
  }
  // Speed adds up as a float and only the search length is truncated, so fractions are not lost:
  // at 2.5 per tick the lengths are 2, 5, 7.
  d.m_Travelled += m_FireSpeed;
  d.m_WholeLength = XMath::TruncToInt32(d.m_Travelled);
  if (static_cast<float>(d.m_WholeLength) < m_MaxLength) {
    float fDx = 0.0f, fDy = 0.0f;
    NinjaRopePhysicsLocal::AimDirection(d.m_AimAngle, fDx, fDy);
    const CollisionVec2 p = m_pRoper->GetLegacyPosition();
    // The whole line is searched again from the roper's present position each tick, because the
    // roper may have moved since the last one.
    const int32_t k = FindLandStep(p.x, p.y, fDx, fDy, d.m_WholeLength);
    if (k < 0) return;
    d.m_Firing = 0;
    d.m_HookX = p.x + static_cast<float>(k) * fDx;
    d.m_HookY = p.y + static_cast<float>(k) * fDy;
    // Land too close to the roper, or a refused attachment, falls through to the miss below, just
    // as reaching the maximum length does.
    if (k > kMinHookDistance && m_pRoper->AttachToRope(d.m_HookX, d.m_HookY, static_cast<float>(k), -d.m_AimAngle)) {
      d.m_PrevState = d.m_State;
      d.m_State = kState_Attached;
      d.m_SwingApplied = 0;
      m_pRoper->UseRopingRopeTopLimit();
      d.m_Attached = 1;
      d.m_Hooked = 1;
      return;
    }
  }
  d.m_Firing = 0;
  d.m_Missed = 1;
  SetState(d.m_PrevState);
}

void NinjaRopePhysics::ApplyInput() {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  d.m_SwingApplied = 0;
  if (m_pRoper == nullptr) return;
  // Left and right held together cancel out; otherwise the difference is +1 or -1 and sets the
  // side of the push.
  if (d.m_SwingLeft != d.m_SwingRight) {
    m_pRoper->ApplyImpulse(static_cast<float>(d.m_SwingRight - d.m_SwingLeft) * 0.1f * m_SwingSpeed, 0.1f, 0.0f);
    d.m_SwingApplied = 1;
  }
  if (!m_pRoper->IsOnRope()) return;
  const float fLength = m_pRoper->GetRopeLength();
  // With both reel keys held, reeling in wins as long as the rope is longer than its minimum.
  if (d.m_ReelIn && fLength > m_MinLength)
    m_pRoper->SetRopeLength(fLength - m_ReelSpeed);
  else if (d.m_ReelOut && fLength < m_MaxLength)
    m_pRoper->SetRopeLength(fLength + m_ReelSpeed);
}

void NinjaRopePhysics::EnterFinished() {
  const auto watch = WatchLogical(m_RopeLd);
  SetState(kState_Finished);
  if (m_pRoper != nullptr && m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
  m_RopeLd.m_ReleaseRequest = 1;
}

float NinjaRopePhysics::Update() {
  const auto watch = WatchLogical(m_RopeLd);
  Data& d = m_RopeLd;
  if (d.m_State == kState_Finished || d.m_State == kState_Finished2 || m_pRoper == nullptr) return TaskMan::kLogicStep;
  // Release on loss: the rope was taken away while hanging, or the roper
  // landed after letting go in flight.
  if ((!m_pRoper->IsOnRope() && d.m_State == kState_Attached) ||
      (d.m_State != kState_Attached && d.m_ReleasedOnce && m_pRoper->IsOnGround(false))) {
    if (m_pRoper->IsOnRope()) m_pRoper->LeaveRope();
    // The reset forgets the roper: the controller is done with it.
    ResetRope();
    // Must follow the reset, which would wipe the finished state. The roper is already null here,
    // so this only sets the state and the release request.
    EnterFinished();
    return TaskMan::kLogicStep;
  }
  // Flight runs before the hanging and fire steps: a hook that catches takes swing and reel input
  // in the same tick, while a newly fired one starts to travel on the next.
  UpdateFiring();
  if (d.m_Hooked) {
    CollisionMasks* pMasks = CollisionMasks::PeekInstance();
    const CollisionMask* pLand = pMasks != nullptr ? pMasks->GetMask(CollisionMask_Landscape) : nullptr;
    // The anchor point is tested every tick, so the rope lets go once the land under the hook is
    // gone.
    if (pLand != nullptr && pLand->IsSolidAt(XMath::TruncToInt32(d.m_HookX, XMath::kCoordinateLimit),
                                             XMath::TruncToInt32(d.m_HookY, XMath::kCoordinateLimit)))
      ApplyInput();
    else
      d.m_ReleaseRequest = 1;
  }
  if (d.m_FireRequest) {
    d.m_FireRequest = 0;
    if (!d.m_Hooked) {
      // After a release the shot uses the angle worked out from the swing at that moment;
      // otherwise it uses the player's aim.
      if (d.m_State == kState_Released)
        Fire(d.m_AimAngle);
      else
        FireAtAim();
    } else {
      // Firing while hooked lets go instead, handled just below in the same tick.
      d.m_ReleaseRequest = 1;
    }
  }
  if (d.m_ReleaseRequest) {
    d.m_ReleaseRequest = 0;
    d.m_ReleaseRequest2 = 0;
    d.m_Hooked = 0;
    d.m_Firing = 0;
    const float fTurns = m_pRoper->GetAngle() - 0.5f;
    // Subtracting the floor wraps the angle into 0 to 1 before the clamp, also for negatives: a
    // roper angle of 0.25 gives -0.25, wraps to 0.75 and is limited to 0.6.
    d.m_AimAngle = NinjaRopePhysicsLocal::Clamp(fTurns - std::floor(fTurns), 0.4f, 0.6f);
    // The count is tested before it is lowered: starting with 2, the first two releases leave 1
    // and 0, and the third finishes the rope.
    if (d.m_RopesLeft <= 0) {
      EnterFinished();
      d.m_FireRequest = 0;
    } else {
      if (d.m_RopesLeft != kUnlimitedRopes && d.m_RopesLeft != kUnlimitedRopesToo) {
        --d.m_RopesLeft;
        CommentaryMan* pCommentary = CommentaryMan::GetInstance();
        if (pCommentary != nullptr) {
          Gui::Text text(pCommentary->GetFixedComment(kCommentRopesLeft).c_str());
          char szCount[16];
          std::snprintf(szCount, sizeof(szCount), "%u", static_cast<unsigned>(d.m_RopesLeft));
          text.ReplaceToken("NumRopes", szCount);
          pCommentary->AddMessage(XString(text.c_str()), false);
        }
        if (IsInSimulation() && StatsMan::GetInstance() != nullptr) StatsMan::GetInstance()->AddRopeFired(1);
      }
      d.m_ReleasedOnce = 1;
      // Leaving kState_Attached matters here: the roper comes off the rope, and the loss check
      // would otherwise reset everything on the next tick.
      SetState(kState_Released);
    }
  }
  // Damage ends the rope whatever happened earlier in the tick. The requests are cleared last
  // because Detach and EnterFinished both raise the release request.
  if (m_pRoper->HasPendingDamage()) {
    Detach();
    EnterFinished();
    d.m_FireRequest = 0;
    d.m_ReleaseRequest = 0;
    d.m_Hooked = 0;
    d.m_Firing = 0;
  }
  return TaskMan::kLogicStep;
}

void NinjaRopePhysics::UpdateAimLine() {
  const Data& d = m_RopeLd;
  if (!d.m_Firing || m_pRoper == nullptr) return;
  const PhysicsEntity::Vec2& p = m_pRoper->GetPrevPositionRef();
  const PhysicsEntity::Vec2& v = m_pRoper->GetPrevVelocityRef();
  float fDx = 0.0f, fDy = 0.0f;
  NinjaRopePhysicsLocal::AimDirection(d.m_AimAngle, fDx, fDy);
  const float fLen = static_cast<float>(d.m_WholeLength);
  // The line starts at the previous position plus the previous velocity, not at the position the
  // land search uses.
  m_AimLine[0] = p.x + v.x;
  m_AimLine[1] = p.y + v.y;
  m_AimLine[2] = m_AimLine[0] + fLen * fDx;
  m_AimLine[3] = m_AimLine[1] + fLen * fDy;
  // The flying hook's line for the rope graphics: its end, then its start.
  g_RopePoints.Clear();
  g_RopePoints.Add(m_AimLine[2], m_AimLine[3]);
  g_RopePoints.Add(m_AimLine[0], m_AimLine[1]);
}

void NinjaRopePhysics::GetAimLine(float (&afOut)[4]) const { std::memcpy(afOut, m_AimLine, sizeof(m_AimLine)); }

float NinjaRopePhysics::UpdateGraphics() {
  UpdateAimLine();
  if (m_pRoper != nullptr && m_pRoper->IsOnRope()) m_pRoper->BuildRopePolyline();
  return m_pRoper != nullptr ? m_pRoper->GraphicalUpdate(TaskMan::kLogicStep) : TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(NinjaRopePhysics, BaseEntity, m_RopeLd)

uint32_t NinjaRopePhysics::RestoreData(const uint8_t* pIn) {
  Data incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (!IsValidData(incoming)) {
    // Refused whole: nothing of the object changes.
    QebAssertFailed("NinjaRopePhysics", __LINE__, "0 && \"restored NinjaRopePhysics block refused\"");
    // The full size is returned even on refusal, so a caller that advances by the result still
    // lands after this block and the base's.
    return kOwnDataSize + BaseEntity::GetDataSize();
  }
  FlowData::Restore(this, "NinjaRopePhysics", &m_RopeLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string NinjaRopePhysics::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "NinjaRopePhysics";
  // Own data comes first and the base's after it, so the offset is rebased; RestoreData and
  // GetChecksumText keep the same order.
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void NinjaRopePhysics::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_RopeLd, kOwnDataSize) + strBase;
}
