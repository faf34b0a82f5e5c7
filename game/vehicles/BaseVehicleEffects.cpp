// BaseVehicle's particle effect slots: what each slot starts (read from the
// kind's "Particles" entries), the effects waiting to start and the live
// ones, whose effects-manager handles are part of the logical block.
#include <cmath>
#include <string>

#include "game/effects/EffectsMan.h"
#include "game/render/BaseMesh.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace BaseVehicleEffectsLocal {

// The slots' entries under "Particles", in slot order.
constexpr const char* kSlotNames[BaseVehicle::kEffectSlotCount] = {
    "Empty", "EngineIdle", "EngineMoving", "MoveLeft",     "MoveRight",  "Jump",         "DoubleJump",
    "Land",  "Fire",       "CollideLeft",  "CollideRight", "CollideTop", "CollideBottom"};

// Vehicle effects go to the layer of the game's one-shot effects.
constexpr int32_t kEffectLayer = 16;

void Report(int iLine, const char* pszText) { QebAssertFailed("BaseVehicle", iLine, pszText); }

void Clear(BaseVehicle::EffectSlotState& slot) {
  for (int32_t& h : slot.m_Handles) h = -1;
  slot.m_Waiting = 0;
  slot.m_Live = 0;
}

bool IsValid(const BaseVehicle::EffectSlotState& slot) {
  int32_t iUsed = 0;
  for (int32_t h : slot.m_Handles) {
    if (h < -1 || h >= EffectsMan::kMaxEffects) return false;
    iUsed += h != -1 ? 1 : 0;
  }
  return slot.m_Waiting >= 0 && slot.m_Waiting <= BaseVehicle::kMaxSlotEffects && slot.m_Live >= 0 &&
         slot.m_Live <= BaseVehicle::kMaxSlotEffects && iUsed == slot.m_Live;
}

}  // namespace BaseVehicleEffectsLocal

void BaseVehicle::ClearEffectSlots(Data& d) {
  for (EffectSlotState& slot : d.m_EffectSlots) BaseVehicleEffectsLocal::Clear(slot);
  for (auto& mesh : d.m_MeshParticles)
    for (EffectSlotState& state : mesh) BaseVehicleEffectsLocal::Clear(state);
}

bool BaseVehicle::AreEffectSlotsValid(const Data& d) {
  for (const EffectSlotState& slot : d.m_EffectSlots)
    if (!BaseVehicleEffectsLocal::IsValid(slot)) return false;
  for (const auto& mesh : d.m_MeshParticles)
    for (const EffectSlotState& state : mesh)
      if (!BaseVehicleEffectsLocal::IsValid(state) || state.m_Waiting != 0) return false;
  return true;
}

BaseVehicle::ParticleRecord BaseVehicle::LoadParticle(const QebScript::Datum* pEntry) {
  ParticleRecord r;
  if (pEntry == nullptr) return r;
  const char* psz = nullptr;
  if (SUCCEEDED(QebScript::AsText(pEntry, "?Particle", psz)) && psz != nullptr) r.m_Particle = psz;
  psz = nullptr;
  if (SUCCEEDED(QebScript::AsText(pEntry, "?Locator", psz)) && psz != nullptr) r.m_Locator = psz;
  // A name too long for its record is refused whole, never cut into
  // another effect's or locator's name.
  for (std::string* pName : {&r.m_Particle, &r.m_Locator})
    if (pName->size() > kMaxNameLength) {
      BaseVehicleEffectsLocal::Report(__LINE__, "particle record name longer than 63 characters refused");
      pName->clear();
    }
  // A missing flag or number keeps its default. Only the fields the entry
  // has are converted: the converters report an absent datum as a failure,
  // and most entries leave these out.
  const auto readFlag = [pEntry](const char* pszName, bool& bOut) {
    if (const QebScript::Datum* p = pEntry->Find(pszName)) QebScript::ToBool(p, bOut);
  };
  readFlag("Attached", r.m_Attached);
  readFlag("DestroyOnStop", r.m_DestroyOnStop);
  readFlag("AttachUsingTransform", r.m_AttachUsingTransform);
  float f = 0.0f;
  if (const QebScript::Datum* p = pEntry->Find("Rotation"); p != nullptr && SUCCEEDED(QebScript::ToNumber(p, f)) &&
                                                              std::isfinite(f))
    r.m_Rotation = f;
  return r;
}

void BaseVehicle::LoadEffectSlots() {
  for (int32_t i = 0; i < kEffectSlotCount; ++i) {
    const QebScript::Datum* pEntry =
        m_pDatum != nullptr && !IsSimulationCopy()
            ? m_pDatum->Find((std::string("Particles.") + BaseVehicleEffectsLocal::kSlotNames[i]).c_str())
            : nullptr;
    m_EffectRecords[i] = LoadParticle(pEntry);
  }
}

void BaseVehicle::LoadMeshParticles(int32_t iMesh, const QebScript::Datum* pMeshDatum) {
  std::vector<ParticleRecord>& records = m_MeshParticleRecords[iMesh];
  records.clear();
  const QebScript::Datum* pList = pMeshDatum != nullptr ? pMeshDatum->Find("ParticleList") : nullptr;
  if (pList == nullptr || IsSimulationCopy()) return;
  const uint32_t uCount = pList->GetChildCount();
  if (uCount > static_cast<uint32_t>(kMaxMeshParticles))
    BaseVehicleEffectsLocal::Report(__LINE__, "ParticleList has more than ten entries: the first ten are kept");
  for (uint32_t i = 0; i < uCount && i < static_cast<uint32_t>(kMaxMeshParticles); ++i)
    records.push_back(LoadParticle(pList->GetChild(i)));
}

const std::vector<BaseVehicle::ParticleRecord>& BaseVehicle::GetMeshParticles(int32_t iMesh) const {
  static const std::vector<ParticleRecord> kNone;
  return iMesh >= 0 && iMesh < kMeshCount ? m_MeshParticleRecords[iMesh] : kNone;
}

void BaseVehicle::StartRecordEffect(const ParticleRecord& r, EffectSlotState& slot, BaseMesh* pMesh,
                                    bool bAdjustRotation) {
  if (IsInSimulation() || IsSinking() || IsOutOfPlay() || r.m_Particle.empty() || slot.m_Live >= kMaxSlotEffects)
    return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const int32_t iHandle =
      pEffects->CreateParticleEffect(r.m_Particle.c_str(), BaseVehicleEffectsLocal::kEffectLayer, kWhite);
  if (iHandle < 0 || iHandle >= EffectsMan::kMaxEffects) return;
  // It starts at the vehicle and, with a locator, at the locator on the
  // mesh; an attached one hangs there and moves with the mesh.
  const CollisionVec2 at = GetPosition();
  const float afAt[2] = {at.x, at.y};
  pEffects->StartParticleEffectAt(iHandle, afAt, true);
  if (!r.m_Locator.empty() && pMesh != nullptr)
    pEffects->AttachToMesh(iHandle, pMesh, r.m_Locator.c_str(),
                           bAdjustRotation ? AdjustEffectRotation(r.m_Rotation) : r.m_Rotation, IsEffectMirrored(),
                           r.m_AttachUsingTransform);
  if (!r.m_Attached) {
    // One not marked attached is let go to run by itself: it stays where it
    // started while the vehicle moves on and its handle returns to the
    // manager once it has died away. The slot still counts it, but its
    // stops only forget it (StopRecordEffects).
    pEffects->DetachFromMesh(iHandle);
    pEffects->DiscardParticleEffect(iHandle);
  }
  for (int32_t& h : slot.m_Handles)
    if (h == iHandle || h == -1) {
      if (h == -1) ++slot.m_Live;
      h = iHandle;
      break;
    }
}

void BaseVehicle::StopRecordEffects(const ParticleRecord& r, EffectSlotState& slot) {
  // An effect let go to run by itself is the manager's already: it is only
  // forgotten, never stopped, whatever the vehicle does.
  EffectsMan* pEffects = IsInSimulation() || !r.m_Attached ? nullptr : EffectsMan::GetInstance();
  for (int32_t& h : slot.m_Handles) {
    if (h == -1) continue;
    if (pEffects != nullptr) {
      pEffects->StopParticleEffect(h, true);
      if (r.m_DestroyOnStop)
        pEffects->DestroyParticleEffect(h);
      else
        pEffects->DiscardParticleEffect(h);
    }
    h = -1;
  }
  slot.m_Live = 0;
}

void BaseVehicle::SwitchMeshParticles(int32_t iMesh) {
  // The new level's records start on its mesh (while in play, not a
  // simulation copy); the attached slot effects move to it.
  if (IsInPlay(false, false) && !IsInSimulation()) {
    const std::vector<ParticleRecord>& records = m_MeshParticleRecords[iMesh];
    for (size_t i = 0; i < records.size(); ++i)
      StartRecordEffect(records[i], m_VLd.m_MeshParticles[iMesh][i], m_apMesh[iMesh], false);
    for (int32_t s = 0; s < kEffectSlotCount; ++s)
      if (m_VLd.m_EffectSlots[s].m_Live > 0 && m_EffectRecords[s].m_Attached) {
        StopEffect(s);
        TriggerEffect(s);
      }
  }
  // Every other level's live effects go.
  for (int32_t m = 0; m < kMeshCount; ++m) {
    if (m == iMesh) continue;
    const std::vector<ParticleRecord>& records = m_MeshParticleRecords[m];
    for (size_t i = 0; i < records.size(); ++i) StopRecordEffects(records[i], m_VLd.m_MeshParticles[m][i]);
  }
}

void BaseVehicle::TriggerEffect(int32_t iSlot) {
  if (iSlot < 0 || iSlot >= kEffectSlotCount || IsSinking() || IsOutOfPlay()) return;
  EffectSlotState& slot = m_VLd.m_EffectSlots[iSlot];
  if (m_EffectRecords[iSlot].m_Particle.empty() || slot.m_Live >= kMaxSlotEffects ||
      slot.m_Waiting >= kMaxSlotEffects)
    return;
  ++slot.m_Waiting;
}

void BaseVehicle::StopEffect(int32_t iSlot) {
  if (iSlot < 0 || iSlot >= kEffectSlotCount) return;
  StopRecordEffects(m_EffectRecords[iSlot], m_VLd.m_EffectSlots[iSlot]);
}

bool BaseVehicle::IsEffectActive(int32_t iSlot) const {
  const EffectSlotState& slot = GetEffectSlot(iSlot);
  return slot.m_Live > 0 || slot.m_Waiting > 0;
}

void BaseVehicle::StartEffectOnce(int32_t iSlot) {
  if (!IsEffectActive(iSlot)) TriggerEffect(iSlot);
}

void BaseVehicle::StopAllEffects() {
  for (int32_t i = 0; i < kEffectSlotCount; ++i) StopEffect(i);
  // Every level's particle list: its live effects go and the list empties.
  for (int32_t m = 0; m < kMeshCount; ++m) {
    const std::vector<ParticleRecord>& records = m_MeshParticleRecords[m];
    for (size_t i = 0; i < records.size(); ++i) StopRecordEffects(records[i], m_VLd.m_MeshParticles[m][i]);
    for (EffectSlotState& state : m_VLd.m_MeshParticles[m]) BaseVehicleEffectsLocal::Clear(state);
  }
}

void BaseVehicle::StartEffectInstance(int32_t iSlot) {
  StartRecordEffect(m_EffectRecords[iSlot], m_VLd.m_EffectSlots[iSlot], GetCurrentMesh(), true);
}

void BaseVehicle::UpdateEffects(float) {
  if (!IsMeshReady()) return;
  // The shot's effect, lit by the weapon's fire this tick; it goes out with
  // the firing.
  if (GetFlag(kFlag_FiredThisTick) && !IsSinking() && !IsOutOfPlay()) TriggerEffect(kEffect_Fire);
  if (!m_VLd.m_GadgetParams.m_StateFlags.Get(6)) StopEffect(kEffect_Fire);
  // The empty vehicle's own effect, while nobody is in.
  if (!HasOccupantZarn()) {
    if (m_VLd.m_EffectSlots[kEffect_Empty].m_Live == 0) TriggerEffect(kEffect_Empty);
  } else {
    StopEffect(kEffect_Empty);
  }
  for (int32_t i = 0; i < kEffectSlotCount; ++i) {
    EffectSlotState& slot = m_VLd.m_EffectSlots[i];
    for (int32_t k = slot.m_Waiting; k > 0; --k) StartEffectInstance(i);
    slot.m_Waiting = 0;
  }
}
