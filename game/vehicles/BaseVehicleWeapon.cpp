// BaseVehicle: how the vehicle fires (its weapon driven through the gadget
// manager with the vehicle's own GadgetParams) and how it is hurt (damage
// gathered per tick from its parts, shared with the occupant, the damage
// level, and the death that leaves a wreck).
#include <cmath>
#include <cstring>

#include "game/ai/AISimulationManager.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnState.h"
#include "game/effects/GibletMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/TallyMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace BaseVehicleWeaponLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("BaseVehicle", iLine, pszText); }

// The commentary's line on a destroyed vehicle ("Com.VehicleDestroyed.").
constexpr uint32_t kComment_VehicleDestroyed = 25;

// An id of -1 selects the match's own gadget manager, any other id that of the simulated game. The
// result can be null, so callers test it before use.
GadgetMan* GadgetManOf(int32_t iSimID) {
  if (iSimID != -1) {
    AISimulationManager* pSims = AISimulationManager::GetInstance();
    return pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
  }
  return GadgetMan::GetInstance();
}

}  // namespace BaseVehicleWeaponLocal

// Works on a copy of the stored gadget parameters: it fills in the vehicle's state, lets the
// gadget manager update the copy, carries out the requests found in it, and stores it again. The
// early returns leave the stored parameters as they were.
void BaseVehicle::UpdateWeapon(float fTime) {
  MarkLogicalDataWritten();
  using BaseVehicleWeaponLocal::Report;
  if (m_VehicleWeapon == kEquipNothing) return;
  Zarn* pOccupant = HasOccupantZarn() ? GetOccupant() : nullptr;
  // In the real match the occupant must also be the current Zarn. In a simulation any occupant is
  // enough.
  const bool bControlled = pOccupant != nullptr && (IsInSimulation() || pOccupant->IsCurrent());
  if (pOccupant != nullptr && pOccupant->IsRetreating()) SetFlag(kFlag_TurnActive, false);
  // Called only when control changes, so the weapon is equipped or dropped once per change and not
  // every tick. The call also updates the flag that the next line tests.
  if (bControlled != GetFlag(kFlag_WeaponActive)) SetGadgetActive(bControlled);
  if (!GetFlag(kFlag_WeaponActive)) return;
  const bool bTurnActive = GetFlag(kFlag_TurnActive);
  const bool bRetreating = pOccupant != nullptr && pOccupant->IsRetreating();
  if (!bTurnActive && !bRetreating) return;
  GadgetParams params;
  // Starts from last tick's parameters, because fields not set below must keep what the gadget
  // left in them.
  std::memcpy(static_cast<void*>(&params), &m_VLd.m_GadgetParams, sizeof(params));
  const float fSign = m_VLd.m_Facing == kFacing_Left ? -1.0f : m_VLd.m_Facing == kFacing_None ? 0.0f : 1.0f;
  const CollisionVec2 pos = GetPosition();
  // The mesh offset is mirrored with the facing: at x 100 with an offset of 3, facing left gives
  // 97, facing right 103 and no facing 100.
  params.m_PosX = pos.x + m_MeshOffset[0] * fSign;
  // The gadget's y grows downwards, so height is negated: y 50 with an offset of 5 becomes -55.
  // The vertical velocity below is flipped for the same reason.
  params.m_PosY = -(pos.y + m_MeshOffset[1]);
  params.m_Time = fTime;
  params.m_AimInput = m_VLd.m_MeshYaw;
  params.m_VelX = m_VLd.m_GraphicalVelocity[0];
  params.m_VelY = -m_VLd.m_GraphicalVelocity[1];
  params.m_Input.m_Facing = m_VLd.m_Facing;
  // The gadget may fire while the turn runs; a retreating occupant's
  // weapon only follows the vehicle.
  params.m_OwnerFlags.Set(GadgetParams::kOwner_FirePermitted, bTurnActive);
  // Only a static gun hands its occupant's identity to the gadget. For a mobile vehicle these
  // three fields keep their stored values.
  if (!VehicleEnum::IsMobileVehicle(m_VLd.m_VehicleID) && pOccupant != nullptr) {
    params.m_CreatureIndex = m_VLd.m_Occupant;
    params.m_Input.m_CurrentUnitIndex = pOccupant->GetIndexInTeam();
    params.m_Input.m_CurrentTeamIndex = pOccupant->GetTeamIndex();
  }
  params.m_VehicleIndex = m_VLd.m_VehicleIndex;
  // The first part's collision id stands for the whole vehicle, here and in GetExplosionDesc.
  // Without parts it is -1.
  params.m_OwnerCollisionID = m_Parts.empty() ? -1 : m_Parts[0]->GetCollisionID(0);
  params.m_OwnerFlags.Set(3, GetFlag(kFlag_PartJumping));
  params.m_OwnerFlags.Set(4, GetFlag(kFlag_PartFalling));
  params.m_OwnerFlags.Set(6, false);
  params.m_OwnerFlags.Set(0, GetFlag(kFlag_SettledOrOnGround));
  params.m_OwnerFlags.Set(9, IsSinking());
  params.m_OwnerFlags.Set(15, true);
  params.m_OwnerFlags.Set(16, GetTotalPendingDamage() > 0);
  const int32_t iSimID = m_Parts.empty() ? -1 : m_Parts[0]->GetSimulationID();
  if (GadgetMan* pGadgets = BaseVehicleWeaponLocal::GadgetManOf(iSimID); pGadgets != nullptr)
    pGadgets->UpdateGadget(params);
  // The gadget's requests move, push or drop the parts.
  const CollisionVec2 centre = m_Parts.empty() ? CollisionVec2{} : CalculateCentre();
  // Dummy parts take no requests. For the others the order is position, then velocity, then
  // impulse, and each request makes the part dynamic first.
  for (VehiclePart* p : m_Parts) {
    if (p->GetIsDummy()) continue;
    if (!p->IsFixed()) {
      p->EnableBounce(params.m_InputFlags.Get(7));
      p->EnableGravity(params.m_StateFlags.Get(7));
    }
    const CollisionVec2 here{p->GetLegacyPosition().x, -p->GetLegacyPosition().y};
    if (params.m_RequestFlags.Get(7)) {
      p->MakeDynamic(here);
      const CollisionVec2 off{here.x - centre.x, here.y - centre.y};
      const float gx = params.m_OutPosX - off.x;
      const float gy = params.m_OutPosY + off.y;  // legacy: y grows downwards
      bool bMove = true;
      if (params.m_RequestFlags.Get(8)) {
        // Cleared before the probe, so only the first part that gets here looks for ground, and
        // its answer holds for the whole vehicle.
        params.m_RequestFlags.Set(8, false);
        // Looks 100 units below the goal, since y grows downwards here. On a miss the break ends
        // the loop, so this part and those after it get no velocity or impulse either. Owner flag
        // 5 keeps the outcome in the stored parameters for the gadget.
        if (p->QueryCollisionAt(gx, gy + 100.0f) == nullptr) {
          // Nothing to stand on below the goal: the vehicle stays.
          params.m_RequestFlags.Set(7, false);
          params.m_OwnerFlags.Set(5, true);
          break;
        }
        params.m_OwnerFlags.Set(5, false);
      }
      if (bMove) {
        // Request flag 9 places the part outright. Without it the part goes through the
        // collision-aware move.
        if (params.m_RequestFlags.Get(9)) {
          p->SetLegacyPositionXY(gx, gy);
        } else {
          p->MoveIfFreeXY(gx, gy);
        }
        // Read back instead of using the goal, because the part may not have reached it. The world
        // position is then set from where the part really is, with y flipped.
        const CollisionVec2 legacy = p->GetLegacyPosition();
        p->SetPositionXY(legacy.x, -legacy.y);
      }
    }
    if (params.m_RequestFlags.Get(6)) {
      p->MakeDynamic(here);
      p->SetVelocityXY(params.m_OutVelX, params.m_OutVelY);
    }
    if (params.m_RequestFlags.Get(5)) {
      p->MakeDynamic(here);
      p->ApplyImpulse(params.m_OutForceX, params.m_OutForceY, 0.0f);
    }
  }
  // The vehicle's own position follows its parts. If the ground probe failed, flag 7 is already
  // clear and the position stays.
  if (params.m_RequestFlags.Get(7)) DestructibleEntity::SetPositionXY(params.m_OutPosX, -params.m_OutPosY);
  // Requests last one tick. They must be cleared before the copy back, or the same move, velocity
  // and impulse would be applied again on the next update.
  params.m_RequestFlags.Set(7, false);
  params.m_RequestFlags.Set(6, false);
  params.m_RequestFlags.Set(5, false);
  std::memcpy(static_cast<void*>(&m_VLd.m_GadgetParams), &params, sizeof(params));
}

GadgetMan* BaseVehicle::GetOwnGadgetMan() {
  // The first part's simulation id is preferred. The vehicle's own id serves only while it has no
  // parts.
  return BaseVehicleWeaponLocal::GadgetManOf(m_Parts.empty() ? m_SimulationID : m_Parts[0]->GetSimulationID());
}

CollisionVec2 BaseVehicle::GetAimVector() {
  const int32_t iSimID = m_Parts.empty() ? m_SimulationID : m_Parts[0]->GetSimulationID();
  const GadgetMan* pGadgets = BaseVehicleWeaponLocal::GadgetManOf(iSimID);
  // Without a gadget manager the aim is the zero vector, so callers must cope with a vector that
  // has no direction.
  if (pGadgets == nullptr) return {};
  XVector2f v{0.0f, 0.0f};
  pGadgets->GetAimVector(m_VLd.m_Facing, &v);
  return {v.x, v.y};
}

// Equips or drops the vehicle's weapon and records the result in kFlag_WeaponActive. The flag
// changes even when there is no gadget manager, so UpdateWeapon does not ask again every tick.
void BaseVehicle::SetGadgetActive(bool bActive) {
  MarkLogicalDataWritten();
  const int32_t iSimID = m_Parts.empty() ? m_SimulationID : m_Parts[0]->GetSimulationID();
  GadgetMan* pGadgets = BaseVehicleWeaponLocal::GadgetManOf(iSimID);
  if (bActive) {
    if (pGadgets != nullptr) pGadgets->RequestEquip(m_VehicleWeapon, nullptr);
    if (!IsInSimulation()) {
      // The depths of the vehicles are reset before this one gets its own, so the extra 35 is not
      // lost: a mesh offset of 5 gives a depth of 40. Sink takes the 35 off again.
      if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) pVehicles->ResetMeshDepths();
      m_VLd.m_MeshDepth = m_MeshOffset[2] + 35.0f;
    }
  } else {
    // Deselects only while the vehicle's weapon is still the current gadget, so something equipped
    // since then is not taken away.
    if (pGadgets != nullptr && pGadgets->GetCurrentEquip() == m_VehicleWeapon) pGadgets->DeselectGadget();
    m_VLd.m_GadgetParams.m_StateFlags.Set(6, false);
  }
  SetFlag(kFlag_WeaponActive, bActive);
}

// Spreads one hit: it ends the turn if the vehicle is under control, tallies the event, passes a
// share to the occupant, drops the weapon, and then adds the damage to the vehicle and picks the
// damage level. Simulated hits skip the turn, tally and speech steps but still hurt the occupant
// and the vehicle.
void BaseVehicle::AddPendingDamage(int32_t iDamage, int32_t iType) {
  MarkLogicalDataWritten();
  if (!IsInSimulation() && iDamage > 0) {
    // Must be tested before SetGadgetActive(false) further down clears the flag, or a hit on a
    // controlled, occupied vehicle would not end the turn.
    if (GetFlag(kFlag_WeaponActive)) {
      MatchFlowLog("SignalTurnEnd(BaseVehicle::AddPendingDamage)");
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr)
        pStats->SetZarnDamagePending(true);
      if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance(); pEnder != nullptr) pEnder->Signal(3);
    }
    if (TallyMan* pTally = TallyMan::GetInstance(); pTally != nullptr) {
      VehicleEventInfo info;
      // Damage equal to the health counts as destruction: with 30 health, a hit of 30 is tallied
      // as destroyed and one of 29 as damaged.
      info.m_infoType = GetHealth() <= iDamage ? VehicleEventInfo::kDestroyed : VehicleEventInfo::kDamaged;
      info.m_VehicleType = static_cast<uint32_t>(m_VLd.m_VehicleID);
      info.m_VehicleIndex = static_cast<uint32_t>(m_VLd.m_VehicleIndex);
      const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      info.m_CurrentTeam = pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u;
      info.m_Damage = static_cast<uint32_t>(iDamage);
      pTally->TallyVehicleEvent(info);
    }
  }
  if (HasOccupantZarn()) {
    if (Zarn* pZarn = GetOccupant(); pZarn != nullptr) {
      // The share is cut to a whole number: 25 damage at a factor of 0.5 gives 12, and 1 damage
      // gives 0, which is not passed on.
      const int32_t iAdjusted = static_cast<int32_t>(static_cast<float>(iDamage) * m_OccupantDamage);
      if (iAdjusted < 0)
        BaseVehicleWeaponLocal::Report(__LINE__, "iAdjustedDmg >= 0");
      else if (iAdjusted > 0)
        pZarn->AddPendingDamage(iAdjusted, 0);
    }
    if (!IsInSimulation() && iDamage > 0)
      if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr)
        pSpeech->OnVehicleDamaged();
    if (GetFlag(kFlag_WeaponActive)) SetGadgetActive(false);
  }
  DestructibleEntity::AddPendingDamage(iDamage, iType);
  // The damage level follows the damage as soon as it is added.
  const int32_t iPending = GetTotalPendingDamage();
  // The base class has already added this hit, so the pending total includes it. The test on the
  // maximum also guards the division.
  const int32_t iMax = GetMaxHealth();
  if (iPending > 0 && iMax > 0) {
    const float fLeft = static_cast<float>(GetHealth() - iPending) / static_cast<float>(iMax);
    int32_t iCandidate = m_VLd.m_MeshIndex;
    // Stops at the first factor below the health left, so the factors must run from high to low.
    // With factors 1.0, 0.66 and 0.33, and 50 of 100 health left, the first two pass and level 1
    // is chosen.
    for (int32_t i = 0; i < kMeshCount && m_HealthFactor[i] >= fLeft; ++i) iCandidate = i;
    // The destroyed mesh is never chosen here. Only RemoveFromPlay shows it, so a vehicle waiting
    // to die does not look like a wreck early.
    if (iCandidate != kDestroyedMesh && iCandidate != m_VLd.m_MeshIndex) SwitchMesh(iCandidate);
  }
}

bool BaseVehicle::ScheduleDeath() {
  MarkLogicalDataWritten();
  const bool bScheduled = DestructibleEntity::ScheduleDeath();
  // The speech and commentary below run only when the base class did schedule a death, and not for
  // simulated vehicles.
  if (!bScheduled || IsInSimulation()) return bScheduled;
  MatchFlowLog("BaseVehicle: %s is destroyed", GetName().c_str());
  if (HasOccupantZarn())
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) {
      if (VehicleEnum::IsMobileVehicle(m_VLd.m_VehicleID))
        pSpeech->OnOccupiedVehicleDestroyed(m_VLd.m_Occupant);
      else
        pSpeech->OnOccupiedStaticGunDestroyed(m_VLd.m_Occupant);
    }
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance(); pCommentary != nullptr) {
    Gui::Text text(pCommentary->GetRandomComment(BaseVehicleWeaponLocal::kComment_VehicleDestroyed).c_str());
    text.ReplaceToken("VehicleType", VehicleEnum::GetDisplayName(m_VLd.m_VehicleID));
    pCommentary->AddMessage(XString(text.c_str()), false);
  }
  return bScheduled;
}

float BaseVehicle::GetDeathDelay() {
  // A negative delay is reported and treated as zero, so the death is not held up.
  if (m_DeathDelaySecs < 0.0f) {
    BaseVehicleWeaponLocal::Report(__LINE__, "DeathDelaySecs >= 0.0f");
    return 0.0f;
  }
  return m_DeathDelaySecs;
}

bool BaseVehicle::GetExplosionDesc(ExplosionDesc& out, const CollisionVec2& position) {
  out = m_OwnExplosion;
  out.m_DamageGroup = m_Parts.empty() ? -1 : m_Parts[0]->GetCollisionID(0);
  // The position in m_OwnExplosion is an offset from the given point: an offset of (0, 2) at (10,
  // 5) explodes at (10, 7). Only the copy is changed, so the template can be used again.
  out.SetPosition(m_OwnExplosion.m_X + position.x, m_OwnExplosion.m_Y + position.y);
  out.CalculateRange();
  return true;
}

// The occupant is put out first, then effects are released and the wreck's presentation is played,
// and the base class explodes last. A simulated vehicle skips the first and third of these steps.
void BaseVehicle::Explode(const CollisionVec2& point) {
  MarkLogicalDataWritten();
  if (!IsInSimulation() && HasOccupantZarn()) {
    Zarn* pZarn = GetOccupant();
    const bool bExited = pZarn != nullptr && pZarn->LeaveVehicle(ZarnState_Blasted);
    if (!bExited) BaseVehicleWeaponLocal::Report(__LINE__, "bExitedVehicle == true");
    // If the Zarn did not leave, the seat is cleared by force, so the wreck does not keep an
    // occupant.
    if (!bExited && HasOccupantZarn()) ClearOccupant();
  }
  ReleaseEffects();
  if (!IsInSimulation()) {
    // The wreck's presentation: the screen effects of the kind's
    // "PostProcess" entry, its sound, a burst of its own giblets and, unless
    // it went down in the sea, of the land's.
    if (const QebScript::Datum* pPost = m_pDatum != nullptr ? m_pDatum->FindChild("PostProcess") : nullptr)
      PostProcessor::GetInstance()->LoadExplosionEffects(pPost);
    const XVector2f world{point.x, -point.y};
    if (!m_DestructionSound.empty()) SoundMan::PlaySoundAt(m_DestructionSound.c_str(), world);
    if (GibletMan* pGiblets = GibletMan::GetInstance(); pGiblets != nullptr && !m_GibletName.empty()) {
      const float afPosition[2] = {point.x, point.y};
      const float afDirection[2] = {0.0f, 0.0f};
      pGiblets->RequestGiblets(m_GibletName.c_str(), afPosition, afDirection, 1.0f);
    }
    if (!IsSinking())
      if (LandscapeMan* pLand = LandscapeMan::GetInstance(); pLand != nullptr)
        pLand->SpawnGiblets(point, {0.0f, 0.0f}, m_OwnExplosion.m_GibletFrequencyScale);
  }
  DestructibleEntity::Explode(point);
}

void BaseVehicle::RemoveFromPlay() {
  MarkLogicalDataWritten();
  // The vehicle becomes a wreck: it stays in play as an obstacle, cannot be
  // entered and is never taken from the pool again.
  SwitchMesh(kDestroyedMesh);
  // Code that tests a part's task type now sees a gravestone, not a vehicle.
  for (VehiclePart* p : m_Parts) p->SetTaskType(TaskType_Gravestone);
  ReleaseEffects();
  StopAllEffects();
  if (HasActivity()) {
    SetActivityInterest(2);
    RemoveActivity();
  }
  // Clears the scheduled death, so the wreck left in play has none pending.
  m_Ld.m_DeathTick = kNoDeath;
}

void BaseVehicle::Sink() {
  MarkLogicalDataWritten();
  SetFlag(kFlag_Sinking, true);
  for (VehiclePart* p : m_Parts) {
    // Amphibious parts are not marked as in the sea, but they get the sinking collision mask like
    // the rest.
    if (!p->IsAmphibious()) p->SetPartInSea(true);
    p->SetCollisionTypeMask(VehiclePart::kSinkingFlags);
  }
  if (HasOccupantZarn())
    if (Zarn* pZarn = GetOccupant(); pZarn != nullptr) pZarn->LeaveVehicle(ZarnState_Drowning);  // and drowns
  m_VLd.m_MeshDepth = m_MeshOffset[2];
  ReleaseEffects();
  StopAllEffects();
  EnablePartsGravity();
}

// Records one part's share of an explosion in a small table that is filled from the front, so the
// first empty slot marks its end. With several parts, the same explosion arrives once per part and
// must share one slot.
void BaseVehicle::AccumulateExplosion(VehiclePart* pPart, const ExplosionDesc& desc) {
  MarkLogicalDataWritten();
  const float fWeight = desc.GetShockDamageAt(pPart->GetDistanceSqTo({desc.m_X, desc.m_Y}));
  int32_t iIndex = 0;
  // A vehicle with a single part gets no repeats from other parts, so it takes the next free slot
  // without a comparison.
  if (GetNumParts() < 2) {
    while (iIndex < kMaxExplosionsVehicleAccum && !IsEmptyExplosion(m_VLd, iIndex)) ++iIndex;
  } else {
    int32_t iSame = -1;
    for (int32_t i = 0; i < kMaxExplosionsVehicleAccum && !IsEmptyExplosion(m_VLd, i); ++i)
      if (m_VLd.m_Explosions[i].IsSameExplosion(desc)) {
        iSame = i;
        break;
      }
    if (iSame != -1) {
      // One explosion hurts the vehicle once, by its strongest hit.
      if (m_VLd.m_ExplosionWeights[iSame] >= fWeight) return;
      iIndex = iSame;
    } else {
      while (iIndex < kMaxExplosionsVehicleAccum && !IsEmptyExplosion(m_VLd, iIndex)) ++iIndex;
    }
  }
  if (iIndex > kMaxExplosionsVehicleAccum) BaseVehicleWeaponLocal::Report(__LINE__, "explosionIndex <= kMaxExplosionsVehicleAccum");
  // A full table drops the explosion with a report, since writing at this index would run past the
  // arrays.
  if (iIndex >= kMaxExplosionsVehicleAccum) {
    BaseVehicleWeaponLocal::Report(__LINE__, "0");
    return;
  }
  m_VLd.m_Explosions[iIndex] = desc;
  m_VLd.m_ExplosionWeights[iIndex] = fWeight;
}

void BaseVehicle::OnPartCollision(VehiclePart* pPart, PhysicsEntity* pOther, int32_t iDirection) {
  MarkLogicalDataWritten();
  // Impact sounds and effects belong to the presentation, which this build
  // does not draw; a settling impact goes to the kind.
  if (!GetFlag(kFlag_QuietImpact) && GetFlag(kFlag_Settling) && pOther != nullptr &&
      pOther->getTaskType() == TaskType_Land) {
    const CollisionVec2 v = pPart->GetVelocity();
    // Compares the squared speed, which needs no root. A speed of exactly 1, such as (0.6, 0.8),
    // does not count as an impact.
    if (v.x * v.x + v.y * v.y > 1.0f) OnSettleImpact();
  }
  // Every part hears of the collision, and the first argument tells it whether it was the one hit.
  for (VehiclePart* p : m_Parts) p->CollideAsPart(p == pPart, pOther, iDirection);
}

void BaseVehicle::SwitchMesh(int32_t iMesh) {
  MarkLogicalDataWritten();
  if (iMesh < 0 || iMesh >= kMeshCount) {
    BaseVehicleWeaponLocal::Report(__LINE__, "meshIndex < kNumVehicleMeshes");
    return;
  }
  // Set in simulations too, because the level is logical state. Only the visibility below depends
  // on being in the real match.
  m_VLd.m_MeshIndex = iMesh;
  // The new level's mesh is shown while the vehicle is in play; the others
  // are hidden. An animation stays with the mesh it was played on.
  const bool bShow = IsInPlay(false, false) && !IsInSimulation();
  for (int32_t i = 0; i < kMeshCount; ++i)
    if (m_apMesh[i] != nullptr) m_apMesh[i]->SetVisible(bShow && i == iMesh);
  SwitchMeshParticles(iMesh);
}
