#include "game/vehicles/MechVehicle.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/MechVehiclePart.h"
#include "qeb/qebscript/DatumAccess.h"

// The class record stays with the other kinds' (VehicleKinds.cpp), where the
// kinds' class ids are.

MechVehicle::MechVehicle() {
  std::memset(&m_MechLd, 0, sizeof(m_MechLd));
  for (FootstepSlot& slot : m_FootstepSlots) slot = {-1, kNoExpiry};
}

namespace MechVehicleLocal {
// The mech's body mask.
constexpr int32_t kMechMask = 10;
// The footstep effects' scene layer.
constexpr int32_t kFootstepLayer = 3;

std::string ReadText(const QebScript::Datum* pDatum, const char* pszKey) {
  const char* psz = nullptr;
  if (pDatum != nullptr && QebScript::AsText(pDatum, pszKey, psz) >= 0 && psz != nullptr) return psz;
  return std::string();
}
}  // namespace MechVehicleLocal

void MechVehicle::CreateParts() {
  if (GetNumParts() == 0)
    AddPart(CLSID_MechVehiclePart, TaskType_Vehicle, MechVehicleLocal::kMechMask, 0.0f, 0.0f);
  MobileVehicle::CreateParts();
}

void MechVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth) {
  MobileVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  MechData& d = m_MechLd;
  d.m_Flags = 0;
  // No walk clip plays on a vehicle in this build: no period yet.
  d.m_FootstepPeriod = 0.0f;
  d.m_FootstepTimer = 0.0f;
  d.m_StepParity = 0;
  d.m_GlideAnimState = 0;
  if (IsSimulationCopy()) return;
  const QebScript::Datum* pDatum = GetDatum();
  using MechVehicleLocal::ReadText;
  SetFootstepNames(ReadText(pDatum, "Particles.MoveLeft.Particle"), ReadText(pDatum, "Particles.MoveRight.Particle"),
                   ReadText(pDatum, "Particles.MoveLeft.Locator"), ReadText(pDatum, "FootstepSound"));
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
  const float fStep = MobileVehicle::LogicUpdate(fLogicalTime);
  if (!IsSimulationCopy()) {
    // No move clip plays on channel 0 of a vehicle in this build (no
    // vehicle meshes), so the clock stands as while not walking.
    UpdateFootsteps(false, 0.0f, 0.0f, fLogicalTime);
    UpdateMoveParticles(fLogicalTime);
  }
  return fStep;
}

MechVehiclePart* MechVehicle::GetMechPart() const {
  VehiclePart* pPart = GetPart(0);
  return pPart != nullptr && pPart->GetClass()->IsKindOf(&MechVehiclePart::c_class)
             ? static_cast<MechVehiclePart*>(pPart)
             : nullptr;
}

bool MechVehicle::IsSlamming() {
  const int32_t iState = GetVehicleData().m_GadgetParams.m_OutIndex;
  return iState >= 1 && iState <= 3;
}

bool MechVehicle::IsGliding() {
  const MechVehiclePart* pPart = GetMechPart();
  return pPart != nullptr && pPart->IsGliding();
}

bool MechVehicle::IsFiring() { return IsSlamming() || MobileVehicle::IsFiring(); }

bool MechVehicle::StepFootsteps(bool bWalking, float fClipDuration, float fClipSpeed) {
  MechData& d = m_MechLd;
  if (!bWalking) {
    d.m_StepParity = 0;
    d.m_FootstepTimer = d.m_FootstepPeriod;
    return false;
  }
  d.m_FootstepPeriod = 0.5f * fClipDuration;
  d.m_FootstepTimer -= TaskMan::kLogicStep * fClipSpeed;
  if (d.m_FootstepTimer > 0.0f) return false;
  d.m_FootstepTimer += d.m_FootstepPeriod;
  d.m_StepParity ^= 1;
  return true;
}

bool MechVehicle::UpdateFootsteps(bool bWalking, float fClipDuration, float fClipSpeed, float fNow) {
  if (m_strFootstepSound.empty()) return false;
  if (!StepFootsteps(bWalking, fClipDuration, fClipSpeed)) return false;
  SpawnFootstepEffect(fNow);
  XVector2f at{0.0f, 0.0f};
  if (MechVehiclePart* pPart = GetMechPart()) {
    const CollisionVec2 lp = pPart->GetLegacyPosition();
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
  if (pSlot == nullptr) return false;
  const std::string& strName = GetFacingDir() == kFacing_Left ? m_strFootstepLeft : m_strFootstepRight;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr || strName.empty() || IsSimulationCopy()) return false;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const int32_t iHandle = pEffects->CreateParticleEffect(strName.c_str(), MechVehicleLocal::kFootstepLayer, afWhite);
  if (iHandle == -1) return false;
  // Started at the mech's feet: there is no mesh locator to attach it to.
  float afAt[2] = {0.0f, 0.0f};
  if (MechVehiclePart* pPart = GetMechPart()) {
    const CollisionVec2 lp = pPart->GetLegacyPosition();
    afAt[0] = lp.x;
    afAt[1] = -lp.y;
  }
  pEffects->StartParticleEffectAt(iHandle, afAt, true);
  pSlot->m_Handle = iHandle;
  pSlot->m_Expiry = fNow + kFootstepEffectLife;
  return true;
}

void MechVehicle::UpdateMoveParticles(float fTime) {
  EffectsMan* pEffects = IsSimulationCopy() ? nullptr : EffectsMan::GetInstance();
  for (FootstepSlot& slot : m_FootstepSlots) {
    if (slot.m_Expiry > fTime) continue;
    if (pEffects != nullptr && slot.m_Handle != -1) {
      pEffects->StopParticleEffect(slot.m_Handle, true);
      pEffects->DiscardParticleEffect(slot.m_Handle);
    }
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
  const float t = fGroundDirectionX + 1.0f;
  return iFacing == kFacing_Right ? 2.0f - t : t;
}

void MechVehicle::RegisterLogicalRanges() {
  MobileVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_MechLd, reinterpret_cast<const uint8_t*>(&m_MechLd) + sizeof(m_MechLd));
}

bool MechVehicle::IsValidData(const MechData& d) {
  return (d.m_Flags & ~0x07u) == 0 && std::isfinite(d.m_FootstepTimer) && std::isfinite(d.m_FootstepPeriod) &&
         std::fabs(d.m_FootstepTimer) < 1.0e6f && d.m_FootstepPeriod >= 0.0f && d.m_FootstepPeriod < 1.0e6f &&
         (d.m_StepParity == 0 || d.m_StepParity == 1) && d.m_GlideAnimState >= 0 && d.m_GlideAnimState <= 3;
}

FLOW_DATA_DEFINE_CHAIN(MechVehicle, MobileVehicle, m_MechLd)
FLOW_DATA_DEFINE_NAMES(MechVehicle, MobileVehicle, m_MechLd)

uint32_t MechVehicle::RestoreData(const uint8_t* pIn) {
  MechData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !MobileVehicle::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "MechVehicle", &m_MechLd, pIn, kOwnDataSize);
  return kOwnDataSize + MobileVehicle::RestoreData(pIn + kOwnDataSize);
}
