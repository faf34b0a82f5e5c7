/*
 * Turns queued water hits into splashes and bounce sounds. Callers only append to a locked queue;
 * the logical update first moves on the splashes already showing, then empties the queue, so a
 * slot freed in a tick can be taken again in that tick. Slots hold plain numbers only, which lets
 * the block be saved, compared and hashed as raw bytes, while the meshes stand beside it and are
 * found through the slot's mesh index.
 */
#include "game/effects/WaterMan.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_WaterManInfo = {"WaterMan", 0, sizeof(WaterMan), &CLSID_WaterMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass WaterMan::c_class(&s_WaterManInfo, &BaseManager::c_class, &QebCreateTracked<WaterMan>,
                               kCategoryEntity, nullptr);

static_assert(sizeof(WaterMan::SplashSlot) == 20);
static_assert(offsetof(WaterMan::SplashSlot, m_MeshIndex) == 4);
static_assert(offsetof(WaterMan::SplashSlot, m_CurrentAnimation) == 16);
static_assert(WaterMan::kNumSlots * sizeof(WaterMan::SplashSlot) == WaterMan::kOwnDataSize);

WaterMan::WaterMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("WaterMan", __LINE__, "c_pTheInstance == nullptr");
  c_pTheInstance = this;
  // The memset also clears the three unused bytes of each slot: the checksum covers them, so
  // leftover memory there would make equal states differ.
  std::memset(static_cast<void*>(m_Slots), 0, sizeof(m_Slots));
  for (uint32_t u = 0; u < kNumSlots; ++u) {
    m_Slots[u].m_MeshIndex = static_cast<int32_t>(u);
    // -1 means no animation; the zero left by the memset would pass for a real id.
    m_Slots[u].m_AnimationId = m_Slots[u].m_RequestedAnimation = m_Slots[u].m_CurrentAnimation = -1;
  }
}

WaterMan::~WaterMan() {
  if (c_pTheInstance == nullptr) QebAssertFailed("WaterMan", __LINE__, "c_pTheInstance != nullptr");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void WaterMan::Initialize() {
  BaseManager::Initialize();
  GameOptions::GetFloat("MaxSplashObjectSize", m_fMaxSplashObjectSize);
  GameOptions::GetFloat("MaxSplashScale", m_fMaxSplashScale);
  for (uint32_t u = 0; u < kNumSlots; ++u) {
    // A mesh from an earlier call is kept, so a repeated Initialize adds no second child. A slot
    // left without a mesh still works: its splash has sound and spray and ends at the next update.
    if (m_pMeshes[u] == nullptr) {
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, "the splash mesh");
      if (pObject != nullptr && pObject->GetClass()->IsKindOf(&BaseMesh::c_class)) {
        m_pMeshes[u] = static_cast<BaseMesh*>(pObject.Get());
        AddChild(m_pMeshes[u].Get());
        m_pMeshes[u]->SetVisible(false);
        m_pMeshes[u]->SetOwnerName("WaterMan");
      }
    }
    SplashSlot& slot = m_Slots[u];
    slot.m_Active = 0;
    slot.m_MeshIndex = static_cast<int32_t>(u);
    slot.m_AnimationId = slot.m_RequestedAnimation = slot.m_CurrentAnimation = -1;
  }
  // The data methods below all test this flag, so that size, save, stream, compare and restore
  // agree on whether the 320 slot bytes stand in front of the base's data.
  m_bEnabled = !MatchSpec::GetIsNetworkGame();
  MarkLogicalDataWritten();
  // In a network game the splashes are presentation only.
  if (!m_bEnabled)
    for (QebPtr<BaseMesh>& pMesh : m_pMeshes)
      if (pMesh != nullptr) pMesh->DisableLogicalData();
}

void WaterMan::SetSplashLimits(float fMaxObjectSize, float fMaxScale) {
  m_fMaxSplashObjectSize = fMaxObjectSize;
  m_fMaxSplashScale = fMaxScale;
}

float WaterMan::GetSplashScale(float fObjectSize) const {
  // A limit of 0 or less would divide by zero: every object is full size.
  float s = m_fMaxSplashObjectSize > 0.0f ? fObjectSize / m_fMaxSplashObjectSize : 1.0f;
  // Clamped before the multiplication, so the smallest splash is a tenth of the maximum scale.
  // With the defaults 40 and 1, size 10 gives 0.25, size 2 gives 0.05 raised to 0.1, and size 80
  // gives 2 cut to 1.
  s = std::min(s, 1.0f);
  s = std::max(s, 0.1f);
  return s * m_fMaxSplashScale;
}

float WaterMan::GetImpactVolume(float vx, float vy) {
  // A velocity of (3, 4) has speed 5 and gives 0.25; (12, 16) has speed 20 and is the first to
  // reach full volume.
  const float fVolume = std::sqrt(vx * vx + vy * vy) / 20.0f;
  return std::max(std::min(fVolume, 1.0f), 0.1f);
}

void WaterMan::Splash(float x, float y, float z, float vx, float vy, float fObjectSize) {
  // The scale is fixed when the request is made, so a later SetSplashLimits does not change
  // splashes already waiting.
  const WaterRequest request{true, x, y, z, vx, vy, GetSplashScale(fObjectSize)};
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.push_back(request);
}

void WaterMan::AddWaterBounce(float x, float y, float vx, float vy) {
  const WaterRequest request{false, x, y, 0.0f, vx, vy, 1.0f};
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.push_back(request);
}

uint32_t WaterMan::GetQueuedCount() {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  return static_cast<uint32_t>(m_Queue.size());
}

uint32_t WaterMan::GetActiveCount() const {
  uint32_t uCount = 0;
  for (const SplashSlot& slot : m_Slots) uCount += slot.m_Active != 0 ? 1u : 0u;
  return uCount;
}

void WaterMan::StartSplash(const WaterRequest& request) {
  if (IsInSimulation()) return;
  SplashSlot* pSlot = nullptr;
  // The lowest free slot is taken, so the choice depends only on the order of requests and
  // endings.
  for (SplashSlot& slot : m_Slots)
    if (slot.m_Active == 0) {
      pSlot = &slot;
      break;
    }
  if (pSlot == nullptr) return;  // sixteen showing: dropped, silently
  pSlot->m_Active = 1;
  ++m_uSplashes;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // The water level replaces the height in the request, which serves only when there are no turn
  // statistics. Mesh, sound and spray all use this one height.
  const float fWaterLevel = pStats != nullptr ? pStats->GetWaterLevel(false) : request.m_Y;
  int32_t iAnimation = -1;
  if (BaseMesh* pMesh = GetSplashMesh(static_cast<uint32_t>(pSlot->m_MeshIndex))) {
    pMesh->SetResourceName(kSplashMesh);
    pMesh->SetLayer(kSplashLayer);
    pMesh->SetScale(request.m_Scale, request.m_Scale, request.m_Scale);
    pMesh->SetPosition(request.m_X, fWaterLevel, request.m_Z);
    pMesh->SetVisible(true);
    pMesh->Resume();
    // The animation comes from the mesh's description (its clip library),
    // never from a drawn instance.
    if (pMesh->GetLogicalData().m_StateFlags & 0x01u)
      iAnimation = pMesh->FindDescriptorAnimation(kSplashAnimation);
  }
  // Only notes the animation. A splash started in tick N has it played in tick N+1 and can end in
  // N+2 at the earliest; with -1 it ends in N+1 already.
  pSlot->m_AnimationId = pSlot->m_RequestedAnimation = iAnimation;
  SoundMan::PlaySoundAtVolume(kSplashSound, XVector2f{request.m_X, fWaterLevel},
                              GetImpactVolume(request.m_VX, request.m_VY));
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float afAt[2] = {request.m_X, fWaterLevel};
    pEffects->SpawnTransientParticle(kSprayEffect, kSprayLayer, afAt, kWhite);
  }
}

// Replaces the slot's current animation, or rewinds it when the same one is asked for again.
// Without a mesh the slot is left as it is, so a new splash keeps -1 and the next update ends it.
void WaterMan::SwitchAnimation(SplashSlot& slot, int32_t iRequested) {
  BaseMesh* pMesh = GetSplashMesh(static_cast<uint32_t>(slot.m_MeshIndex));
  if (pMesh == nullptr) return;
  if (slot.m_CurrentAnimation != iRequested) {
    if (slot.m_CurrentAnimation != -1) pMesh->StopAnimation(slot.m_CurrentAnimation);
    if (iRequested != -1) {
      pMesh->PlayAnimation(iRequested, 1.0f, false, false, 0.0f, 0, 0);
      pMesh->RestartAnimation(iRequested);
    }
    slot.m_CurrentAnimation = iRequested;
  } else if (iRequested != -1) {
    pMesh->SetAnimationSpeed(1.0f, iRequested);
    pMesh->SetAnimationTime(0.0f, false, iRequested);
  }
}

void WaterMan::FinishSplash(SplashSlot& slot) {
  slot.m_CurrentAnimation = -1;
  if (BaseMesh* pMesh = GetSplashMesh(static_cast<uint32_t>(slot.m_MeshIndex))) {
    // Stopped by the id noted at the start, since the current one has just been reset. That id
    // stays in the freed slot, and in its checksum, until the next splash overwrites it.
    if (slot.m_AnimationId != -1) pMesh->StopAnimation(slot.m_AnimationId);
    pMesh->SetVisible(false);
    pMesh->RecreateMeshInstance();
  }
  slot.m_Active = 0;
}

float WaterMan::LogicUpdate(float fLogicalTime) {
  // A named local, so the watch lasts to the end of the update and covers both the slot loop and
  // the splashes started from the queue.
  const auto watch = WatchLogical(m_Slots);
  BaseManager::LogicUpdate(fLogicalTime);
  // Slots started before this update run on: a requested animation starts,
  // and a splash whose animation is over (or that has none) ends. Decided
  // here, at the tick, before this update's new splashes, from the mesh's
  // logical state.
  for (SplashSlot& slot : m_Slots) {
    if (slot.m_Active == 0) continue;
    BaseMesh* pMesh = GetSplashMesh(static_cast<uint32_t>(slot.m_MeshIndex));
    if (slot.m_RequestedAnimation != -1) {
      if (!IsInSimulation()) SwitchAnimation(slot, slot.m_RequestedAnimation);
      // Cleared even when nothing was played, so that the next update goes on to the end test
      // instead of asking again.
      slot.m_RequestedAnimation = -1;
    } else if (slot.m_CurrentAnimation == -1 || pMesh == nullptr ||
               !pMesh->IsAnimationPlaying(slot.m_CurrentAnimation) ||
               !(pMesh->GetAnimationTimeRemaining(slot.m_CurrentAnimation) > 0.0f)) {
      // The time left is tested as not above zero, so a NaN ends the splash too instead of holding
      // the slot.
      FinishSplash(slot);
    }
  }
  std::vector<WaterRequest> requests;
  {
    std::lock_guard<std::mutex> lock(m_QueueLock);
    // Takes the whole batch at once, so the lock is not held during mesh and sound calls; requests
    // that arrive meanwhile wait for the next update.
    requests.swap(m_Queue);
  }
  for (const WaterRequest& request : requests) {
    if (request.m_bSplash) {
      StartSplash(request);
    } else if (!IsInSimulation()) {
      ++m_uBounces;
      SoundMan::PlaySoundAtVolume(kBounceSound, XVector2f{request.m_X, request.m_Y},
                                  GetImpactVolume(request.m_VX, request.m_VY));
    }
  }
  return TaskMan::kLogicStep;
}

void WaterMan::PreRestoreSnapshot() {
  BaseManager::PreRestoreSnapshot();
  std::lock_guard<std::mutex> lock(m_QueueLock);
  m_Queue.clear();
}

uint32_t WaterMan::GetDataSize() {
  return m_bEnabled ? FlowData::Size(this, kOwnDataSize, BaseManager::GetDataSize())
                    : BaseManager::GetDataSize();
}

uint32_t WaterMan::SaveData(uint8_t* pOut) {
  if (!m_bEnabled) return BaseManager::SaveData(pOut);
  // Own block first, then the base's: restore, compare, stream and the member names count on this
  // order.
  const uint32_t uOwn = FlowData::Save("WaterMan", pOut, m_Slots, kOwnDataSize);
  return uOwn + BaseManager::SaveData(pOut + uOwn);
}

void WaterMan::StreamData(TickSums::Stream& rStream) {
  if (m_bEnabled) rStream.Add(m_Slots, kOwnDataSize);
  BaseManager::StreamData(rStream);
}

uint32_t WaterMan::RestoreData(const uint8_t* pIn) {
  if (!m_bEnabled) return BaseManager::RestoreData(pIn);
  // Slots from outside are checked first: a bad block is refused whole.
  SplashSlot incoming[kNumSlots];
  std::memcpy(static_cast<void*>(incoming), pIn, kOwnDataSize);
  bool bValid = true;
  // Slot u must keep mesh u; a repeated index would let two splashes drive one mesh.
  for (uint32_t u = 0; u < kNumSlots; ++u)
    bValid = bValid && incoming[u].m_Active <= 1 && incoming[u].m_MeshIndex == static_cast<int32_t>(u);
  if (!bValid) {
    QebAssertFailed("WaterMan", __LINE__, "IsValidSlots(restored)");
    // The refused bytes still count as read, so the base finds its own part at the right offset.
    return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
  }
  const uint32_t uOwn = FlowData::Restore(this, "WaterMan", m_Slots, pIn, kOwnDataSize);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

uint32_t WaterMan::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                               uint32_t uFrame) {
  if (!m_bEnabled) return BaseManager::CompareData(pThis, pOther, pDifferences, uFrame);
  const uint32_t uOwn =
      FlowData::Compare(this, "WaterMan", pThis, pOther, kOwnDataSize, pDifferences, uFrame);
  return uOwn + BaseManager::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

std::string WaterMan::GetDataMemberName(uint32_t uOffset) {
  if (!m_bEnabled) return BaseManager::GetDataMemberName(uOffset);
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  // Offset 320 here is offset 0 of the base's data.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

uint32_t WaterMan::GetDataChecksum() { return m_bEnabled ? LogicalData::Checksum(m_Slots, kOwnDataSize) : 0; }

void WaterMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = m_bEnabled ? FlowData::ChecksumText(m_Slots, kOwnDataSize) + strBase : strBase;
}
