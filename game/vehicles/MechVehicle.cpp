/*
 * Adds gliding, slamming and footsteps to a mobile vehicle that stands on one mech part.
 * LogicUpdate stores the logical time and runs the base update, whose sound step drives the glide,
 * slam and footstep sounds; expired footstep effects are cleared afterwards. The animation methods
 * choose clips from the same glide and slam states, which come from the part and from the gadget's
 * output index. What has to last between ticks sits in m_MechLd, which is saved and restored as
 * raw bytes. Simulation copies skip sounds, names and effects.
 */
#include "game/vehicles/MechVehicle.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/MechVehiclePart.h"
#include "qeb/qebscript/DatumAccess.h"

// The class record stays with the other kinds' (VehicleKinds.cpp), where the
// kinds' class ids are.

MechVehicle::MechVehicle() {
  std::memset(&m_MechLd, 0, sizeof(m_MechLd));
  // A handle of -1 marks a free slot, and the huge expiry makes UpdateMoveParticles pass over it.
  for (FootstepSlot& slot : m_FootstepSlots) slot = {-1, kNoExpiry};
}

namespace MechVehicleLocal {
// The mech's body mask.
constexpr int32_t kMechMask = 10;
// The footstep effects' scene layer.
constexpr int32_t kFootstepLayer = 3;

// Missing data, a failed lookup and a null text all give an empty string, which the footstep code
// takes as "no such effect or locator".
std::string ReadText(const QebScript::Datum* pDatum, const char* pszKey) {
  const char* psz = nullptr;
  if (pDatum != nullptr && QebScript::AsText(pDatum, pszKey, psz) >= 0 && psz != nullptr) return psz;
  return std::string();
}
}  // namespace MechVehicleLocal

void MechVehicle::CreateParts() {
  // Added before the base creates its parts, so that the mech part gets index 0, where GetMechPart
  // looks for it.
  if (GetNumParts() == 0)
    AddPart(CLSID_MechVehiclePart, TaskType_Vehicle, MechVehicleLocal::kMechMask, 0.0f, 0.0f);
  MobileVehicle::CreateParts();
}

void MechVehicle::Initialize() {
  MobileVehicle::Initialize();
  if (IsSimulationCopy()) return;
  // The footstep's sound is played by name; none turns footsteps off.
  m_strFootstepSound = ReadOptionalText("?FootstepSound");
  // Same order as the MechSound enum, since the index is shared with m_apSounds.
  static constexpr const char* kSoundKeys[kNumMechSounds] = {"?GlideSound", "?GlideRelease", "?GlidePoundStart",
                                                             "?GroundPoundStart", "?GroundPoundImpact"};
  for (int32_t i = 0; i < kNumMechSounds; ++i) {
    const std::string strID = ReadOptionalText(kSoundKeys[i]);
    // On a repeated call the existing object is given the new name, even an empty one. A new
    // object is made only for a sound that has a name.
    if (m_apSounds[i] != nullptr)
      m_apSounds[i]->SetSoundID(strID.c_str());
    else if (!strID.empty())
      m_apSounds[i] = BaseSound::Create(strID.c_str(), this).Get();
  }
}

void MechVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  MobileVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  MechData& d = m_MechLd;
  d.m_Flags = 0;
  // Half the clip on the main channel (none playing: no period yet).
  const float fDuration = GetChannel(kChannel_Main).m_Duration;
  // A clip of 1.2 seconds gives a step every 0.6. A zero, huge or non-finite duration gives 0,
  // which keeps the period within what IsValidData accepts.
  d.m_FootstepPeriod = std::isfinite(fDuration) && fDuration > 0.0f && fDuration < 1.0e6f ? 0.5f * fDuration : 0.0f;
  d.m_FootstepTimer = 0.0f;
  d.m_StepParity = 0;
  d.m_GlideAnimState = 0;
  if (IsSimulationCopy()) return;
  const QebScript::Datum* pDatum = GetDatum();
  using MechVehicleLocal::ReadText;
  // One locator, the left one, serves both directions. The sound name read in Initialize is passed
  // back in so that it stays as it is.
  SetFootstepNames(ReadText(pDatum, "Particles.MoveLeft.Particle"), ReadText(pDatum, "Particles.MoveRight.Particle"),
                   ReadText(pDatum, "Particles.MoveLeft.Locator"), m_strFootstepSound);
  // Same order as the MechAnim enum. These are names; MechAnimId looks them up on each use.
  static constexpr const char* kAnimKeys[kNumMechAnims] = {
      "?GlideAnim", "?GlideStartAnim", "?GlideEndAnim", "?GlidePoundStartAnim", "?GlidePoundLoopAnim",
      "?PoundStartAnim", "?PoundAnim", "?FootAngleAnim"};
  for (int32_t i = 0; i < kNumMechAnims; ++i) m_astrAnims[i] = ReadOptionalText(kAnimKeys[i]);
  for (FootstepSlot& slot : m_FootstepSlots) slot = {-1, kNoExpiry};
}

void MechVehicle::SetFootstepNames(const std::string& strLeft, const std::string& strRight,
                                   const std::string& strLocator, const std::string& strSound) {
  m_strFootstepLeft = strLeft;
  m_strFootstepRight = strRight;
  m_strFootstepLocator = strLocator;
  m_strFootstepSound = strSound;
}

float MechVehicle::LogicUpdate(float fLogicalTime) {
  // Set before the base update, or footsteps started during it would get their expiry from the
  // previous tick's time.
  m_fNow = fLogicalTime;  // the footsteps' clock, read by the sound update below
  const float fStep = MobileVehicle::LogicUpdate(fLogicalTime);
  if (!IsSimulationCopy()) UpdateMoveParticles(fLogicalTime);
  return fStep;
}

MechVehiclePart* MechVehicle::GetMechPart() const {
  VehiclePart* pPart = GetPart(0);
  // The class is checked before the cast, so callers get null both for a missing part and for one
  // of another kind.
  return pPart != nullptr && pPart->GetClass()->IsKindOf(&MechVehiclePart::c_class)
             ? static_cast<MechVehiclePart*>(pPart)
             : nullptr;
}

bool MechVehicle::IsSlamming() {
  const int32_t iState = GetVehicleData().m_GadgetParams.m_OutIndex;
  // States 4 and 5 no longer count as slamming, although StepSlamSounds still keeps its bits
  // through them.
  return iState >= 1 && iState <= 3;
}

bool MechVehicle::IsGliding() {
  const MechVehiclePart* pPart = GetMechPart();
  return pPart != nullptr && pPart->IsGliding();
}

bool MechVehicle::OnJumpAnimStarted() { return !IsGliding(); }

bool MechVehicle::IsFiring() { return IsSlamming() || MobileVehicle::IsFiring(); }

bool MechVehicle::CanJump() { return GetGadgetParams().m_InputFlags.Get(kPermit_Jump); }

bool MechVehicle::IsBusyB() { return MobileVehicle::IsBusyB() || IsGliding(); }

bool MechVehicle::IsIdleWithOccupant() {
  const MechVehiclePart* pPart = GetMechPart();
  const bool bLanding =
      pPart != nullptr && pPart->GetWalkerState() == WalkingVehiclePart::kWalkerState_Landing;
  if (IsSlamming() || IsGliding() || GetFlag(kFlag_PartFalling) || GetFlag(kFlag_PartJumping) || bLanding ||
      IsPreJumping())
    return false;
  // Asks BaseVehicle by name, going past MobileVehicle.
  return BaseVehicle::IsIdleWithOccupant();
}

void MechVehicle::UpdateSounds() {
  MobileVehicle::UpdateSounds();
  if (IsSimulationCopy()) return;
  MechData& d = m_MechLd;
  const CollisionVec2 at = GetPosition();
  const XVector2f where{at.x, at.y};
  auto play = [this, &where](int32_t iSound) {
    if (m_apSounds[iSound] != nullptr) m_apSounds[iSound]->PlayAt(where, 0);
  };
  // 1. The glide: its release as it ends, its loop while it lasts.
  const bool bGliding = IsGliding();
  // The flag holds the glide state of the last update, so the release sounds once, on the tick the
  // glide ends.
  if (bGliding != ((d.m_Flags & kMechFlag_Gliding) != 0)) {
    if (!bGliding) play(kSound_GlideRelease);
    d.m_Flags = static_cast<uint8_t>(bGliding ? (d.m_Flags | kMechFlag_Gliding) : (d.m_Flags & ~kMechFlag_Gliding));
  }
  // Checked every tick rather than on the change, so a loop that has run out during a long glide
  // is started again.
  if (BaseSound* pLoop = m_apSounds[kSound_Glide]) {
    if (bGliding && !pLoop->IsPlaying())
      play(kSound_Glide);
    else if (!bGliding && pLoop->IsPlaying())
      pLoop->Stop(XSoundInstance::kStopFadeOut);
  }
  // 2. The slam's sounds, once each.
  const uint8_t uNew = StepSlamSounds(GetVehicleData().m_GadgetParams.m_OutIndex);
  // Only bits that are new this tick come back, so a slam that stays in one state for many ticks
  // sounds once.
  if ((uNew & kMechFlag_PoundStartPlayed) != 0) play(bGliding ? kSound_GlidePoundStart : kSound_GroundPoundStart);
  if ((uNew & kMechFlag_PoundImpactPlayed) != 0) play(kSound_GroundPoundImpact);
  // 3. Footsteps, timed by the move clip on the main channel.
  const AnimChannel& main = GetChannel(kChannel_Main);
  UpdateFootsteps(IsBusyA() && IsDriving(), main.m_Duration, main.m_Speed, m_fNow);
}

void MechVehicle::UpdateFiringAnim(float) {
  const int32_t iCurrent = GetMainAnim();
  int32_t iState = GetVehicleData().m_GadgetParams.m_OutIndex;
  // The slam asks for its pound a little before it lands.
  if (iState < 3 && GetVehicleData().m_GadgetParams.m_RequestFlags.Get(28)) iState = 3;
  int32_t iAnim = -1;
  bool bLoop = false;
  switch (iState) {
    case 1:
      iAnim = MechAnimId(GetGadgetParams().m_OwnerFlags.Get(GadgetParams::kOwner_OnGround) ? kPoundStart
                                                                                          : kGlidePoundStart);
      break;
    case 2: {
      const int32_t iGlideStart = MechAnimId(kGlidePoundStart), iGlideLoop = MechAnimId(kGlidePoundLoop);
      // The loop follows once the glide pound's start clip has run out, and then keeps itself
      // going. After a pound from the ground neither test holds and no clip is requested. Testing
      // iCurrent >= 0 stops a missing clip, with its negative id, from matching an empty channel.
      if (iCurrent >= 0 && iCurrent == iGlideStart && !IsMainAnimPlaying(iGlideStart)) {
        iAnim = iGlideLoop;
        bLoop = true;
      } else if (iCurrent >= 0 && iCurrent == iGlideLoop) {
        iAnim = iGlideLoop;
        bLoop = true;
      }
      break;
    }
    case 3:
      iAnim = MechAnimId(kPound);
      break;
    default:
      break;
  }
  // A clip already on the channel is not requested again, as that would restart it every tick.
  if (iAnim >= 0 && iAnim != iCurrent) PlayAnimOnChannel(kChannel_Main, iAnim, -1.0f, 1.0f, 1.0f, bLoop);
}

void MechVehicle::UpdateMoveAnims(float fTime) {
  MobileVehicle::UpdateMoveAnims(fTime);
  const MechVehiclePart* pPart = GetMechPart();
  const int32_t iFoot = MechAnimId(kFootAngle);
  if (GetMeshIndex() == kDestroyedMesh || pPart == nullptr || iFoot < 0) return;
  // The pose is a point in the clip, worked out anew each tick from the ground under the part, so
  // it is held there instead of being played.
  const float t = FootAnglePoseTime(pPart->GetGroundDirection().x, GetFacingDir());
  PlayAnimOnChannel(kChannel_FootAngle, iFoot, t, 1.0f, 0.0f, false);
}

void MechVehicle::SelectJumpAnim(bool bInJump, int32_t iCurrent, int32_t& iAnim, bool& bLoop) {
  if (IsSlamming()) {
    // No jump clip during a slam, as UpdateFiringAnim uses the main channel then.
    iAnim = -1;
    bLoop = false;
    return;
  }
  if (GetFlag(kFlag_PartFalling)) bInJump = true;
  const int32_t iGlide = MechAnimId(kGlide), iStart = MechAnimId(kGlideStart), iEnd = MechAnimId(kGlideEnd);
  MechData& d = m_MechLd;
  if (iGlide < 0 && iStart < 0 && iEnd < 0) {
    d.m_GlideAnimState = 0;
    MobileVehicle::SelectJumpAnim(bInJump, iCurrent, iAnim, bLoop);
    return;
  }
  const bool bGliding = IsGliding();
  const int32_t iCur = GetMainAnim();
  int32_t& s = d.m_GlideAnimState;
  // The first switch moves the glide state and the second picks the clip for the new state, so a
  // change shows in the same tick.
  switch (s) {
    case 0:
      if (bGliding) s = 1;
      break;
    case 1:
      if (iCur == iStart && !IsMainAnimPlaying(iStart)) s = 2;
      // Tested after the step to the loop, so a glide that ends just as its start clip does goes
      // straight to the end clip.
      if (!bGliding) s = 3;
      break;
    case 2:
      if (!bGliding) s = 3;
      break;
    case 3:
      // While the loop is still the current clip, the end clip has not taken over yet. Leaving now
      // would cut it out.
      if (iCur != iGlide && !IsMainAnimPlaying(iEnd)) {
        s = 0;
        // Once the end clip is over, the state returns to 0 and the mobile vehicle chooses the
        // jump clips again. A glide begun in the meantime starts from there on the next tick.
        ResumeJumpLoop();
      }
      break;
    default:
      s = 0;
      break;
  }
  switch (s) {
    case 1:
      iAnim = iStart;
      bLoop = false;
      break;
    case 2:
      iAnim = iGlide;
      bLoop = true;
      break;
    case 3:
      iAnim = iEnd;
      bLoop = false;
      break;
    default:
      MobileVehicle::SelectJumpAnim(bInJump, iCurrent, iAnim, bLoop);
      break;
  }
  // The landing channel keeps its own request; a glide holds its clip at
  // the start.
  AnimChannel landing = GetChannel(kChannel_JumpEnd);
  // This is a copy, so the zeroed time and speed take effect through the PlayAnim call below.
  if (landing.m_Anim >= 0) {
    if (bGliding) landing.m_Time = landing.m_Speed = 0.0f;
    PlayAnim(kChannel_JumpEnd, landing);
  }
}

void MechVehicle::ReleaseEffects() {
  MobileVehicle::ReleaseEffects();
  // The sounds are stopped but the objects stay, so UpdateSounds can play them again.
  for (BaseSound* pSound : m_apSounds)
    if (pSound != nullptr && pSound->IsPlaying()) pSound->Stop(XSoundInstance::kStopFadeOut);
}

bool MechVehicle::ShouldPlayEngineSound() {
  return MobileVehicle::ShouldPlayEngineSound() && GetFlag(kFlag_CurrentNear);
}

bool MechVehicle::StepFootsteps(bool bWalking, float fClipDuration, float fClipSpeed) {
  MechData& d = m_MechLd;
  if (!bWalking) {
    d.m_StepParity = 0;
    // A full period is loaded while standing, so the first step falls half a clip after walking
    // begins, not at once.
    d.m_FootstepTimer = d.m_FootstepPeriod;
    return false;
  }
  d.m_FootstepPeriod = 0.5f * fClipDuration;
  d.m_FootstepTimer -= TaskMan::kLogicStep * fClipSpeed;
  if (d.m_FootstepTimer > 0.0f) return false;
  // Adds the period instead of setting it, so the overshoot carries over and the rhythm does not
  // drift. With a period of 0.5, a timer at -0.03 becomes 0.47.
  d.m_FootstepTimer += d.m_FootstepPeriod;
  d.m_StepParity ^= 1;
  return true;
}

bool MechVehicle::UpdateFootsteps(bool bWalking, float fClipDuration, float fClipSpeed, float fNow) {
  // Leaves before the clock moves, so without a sound name there are no effects either.
  if (m_strFootstepSound.empty()) return false;
  if (!StepFootsteps(bWalking, fClipDuration, fClipSpeed)) return false;
  // The result is ignored: with no slot or no effect, the step still sounds and counts.
  SpawnFootstepEffect(fNow);
  XVector2f at{0.0f, 0.0f};
  if (MechVehiclePart* pPart = GetMechPart()) {
    const CollisionVec2 lp = pPart->GetLegacyPosition();
    // The part's legacy position has y the other way up, hence the sign. Without a mech part the
    // sound is placed at the origin.
    at = {lp.x, -lp.y};
  }
  SoundMan::PlaySoundAt(m_strFootstepSound.c_str(), at);
  return true;
}

bool MechVehicle::SpawnFootstepEffect(float fNow) {
  FootstepSlot* pSlot = nullptr;
  for (FootstepSlot& slot : m_FootstepSlots)
    if (slot.m_Handle == -1) {
      pSlot = &slot;
      break;
    }
  // The slot is found before the effect is created, as an effect without a slot would have nothing
  // to stop it later.
  if (pSlot == nullptr) return false;
  const std::string& strName = GetFacingDir() == kFacing_Left ? m_strFootstepLeft : m_strFootstepRight;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr || strName.empty() || IsSimulationCopy()) return false;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const int32_t iHandle = pEffects->CreateParticleEffect(strName.c_str(), MechVehicleLocal::kFootstepLayer, afWhite);
  if (iHandle == -1) return false;
  // Started at the mech's feet, then hung from the footstep locator of the
  // mesh shown now, as the vehicle's own effects are.
  float afAt[2] = {0.0f, 0.0f};
  if (MechVehiclePart* pPart = GetMechPart()) {
    const CollisionVec2 lp = pPart->GetLegacyPosition();
    afAt[0] = lp.x;
    afAt[1] = -lp.y;
  }
  pEffects->StartParticleEffectAt(iHandle, afAt, true);
  if (BaseMesh* pMesh = GetCurrentMesh(); pMesh != nullptr && !m_strFootstepLocator.empty())
    pEffects->AttachToMesh(iHandle, pMesh, m_strFootstepLocator.c_str(), AdjustEffectRotation(0.0f), IsEffectMirrored(),
                           false);
  // Written last, so each early return above leaves the slot free.
  pSlot->m_Handle = iHandle;
  pSlot->m_Expiry = fNow + kFootstepEffectLife;
  return true;
}

void MechVehicle::UpdateMoveParticles(float fTime) {
  EffectsMan* pEffects = IsSimulationCopy() ? nullptr : EffectsMan::GetInstance();
  for (FootstepSlot& slot : m_FootstepSlots) {
    // A slot goes on the first tick at or after its expiry: a step at 10.0 is cleared once the
    // time reaches 12.0.
    if (slot.m_Expiry > fTime) continue;
    if (pEffects != nullptr && slot.m_Handle != -1) {
      pEffects->StopParticleEffect(slot.m_Handle, true);
      pEffects->DiscardParticleEffect(slot.m_Handle);
    }
    // The slot is freed even when there is no effects manager to tell.
    slot = {-1, kNoExpiry};
  }
}

uint8_t MechVehicle::StepSlamSounds(int32_t iSlamState) {
  MechData& d = m_MechLd;
  const uint8_t uBefore = d.m_Flags;
  if (iSlamState == 1) {
    d.m_Flags |= kMechFlag_PoundStartPlayed;
  } else if (iSlamState == 3) {
    d.m_Flags |= kMechFlag_PoundImpactPlayed;
  } else if (iSlamState < 1 || iSlamState > 5) {
    d.m_Flags &= static_cast<uint8_t>(~(kMechFlag_PoundStartPlayed | kMechFlag_PoundImpactPlayed));
  }
  return static_cast<uint8_t>(d.m_Flags & ~uBefore);
}

float MechVehicle::FootAnglePoseTime(float fGroundDirectionX, int32_t iFacing) {
  // Moves a direction from -1..1 to a clip time of 0..2, mirrored when facing right. For 0.25 the
  // time is 1.25 facing left and 0.75 facing right; level ground gives 1 both ways.
  const float t = fGroundDirectionX + 1.0f;
  return iFacing == kFacing_Right ? 2.0f - t : t;
}

void MechVehicle::RegisterLogicalRanges() {
  MobileVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_MechLd, reinterpret_cast<const uint8_t*>(&m_MechLd) + sizeof(m_MechLd));
}

bool MechVehicle::IsValidData(const MechData& d) {
  // 0x07 covers the three flag bits; a new flag needs a wider mask here, or saved data that uses
  // it will be refused.
  return (d.m_Flags & ~0x07u) == 0 && std::isfinite(d.m_FootstepTimer) && std::isfinite(d.m_FootstepPeriod) &&
         std::fabs(d.m_FootstepTimer) < 1.0e6f && d.m_FootstepPeriod >= 0.0f && d.m_FootstepPeriod < 1.0e6f &&
         (d.m_StepParity == 0 || d.m_StepParity == 1) && d.m_GlideAnimState >= 0 && d.m_GlideAnimState <= 3;
}

FLOW_DATA_DEFINE_CHAIN(MechVehicle, MobileVehicle, m_MechLd)
FLOW_DATA_DEFINE_NAMES(MechVehicle, MobileVehicle, m_MechLd)

uint32_t MechVehicle::RestoreData(const uint8_t* pIn) {
  MechData own;
  // Copied to a local so that it can be checked before m_MechLd changes; pIn may also be
  // unaligned.
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !MobileVehicle::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  // Own block first, then the mobile vehicle's from the following byte; the returned sum covers
  // both.
  FlowData::Restore(this, "MechVehicle", &m_MechLd, pIn, kOwnDataSize);
  return kOwnDataSize + MobileVehicle::RestoreData(pIn + kOwnDataSize);
}
