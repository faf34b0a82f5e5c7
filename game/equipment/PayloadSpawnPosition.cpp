// PayloadMan::FindSpawnPosition: where a placed payload (a mine, dynamite, a
// sentry gun) may enter play beside the creature that sets it down.
#include <cstdint>

#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

bool PayloadMan::FindSpawnPosition(PayloadDrop& drop, SpawnSpace* pFound) {
  SpawnSpace eSpace = SpawnSpace::kNone;
  const bool bAnswer = FindSpawnSpace(drop, eSpace);
  if (pFound != nullptr) *pFound = eSpace;
  return bAnswer;
}

bool PayloadMan::HasSpawnRoom(PayloadDrop& drop) {
  SpawnSpace eSpace = SpawnSpace::kNone;
  FindSpawnPosition(drop, &eSpace);
  return eSpace != SpawnSpace::kNone;
}

bool PayloadMan::FindSpawnSpace(PayloadDrop& drop, SpawnSpace& eSpace) {
  eSpace = SpawnSpace::kNone;
  if (drop.m_Kind == kPayload_Max) QebAssertFailed("PayloadMan", __LINE__, "ePayloadType != kPayload_Max");
  BasePayload* pPayload = nullptr;
  PhysicsMan* pPhysics = nullptr;
  if (drop.m_SimulationID == -1) {
    pPayload = FindFreePayload(drop.m_Kind);
    pPhysics = PhysicsMan::GetMainInstance();
  } else if (c_pfnSimulationSpawn == nullptr ||
             !c_pfnSimulationSpawn(drop.m_SimulationID, drop.m_Kind, pPayload, pPhysics)) {
    return false;
  }
  if (pPayload == nullptr || pPhysics == nullptr) return false;
  // The simulation's step writes into its own payloads only inside their
  // registered ranges; the collision test refreshes the payload's cache.
  if (drop.m_SimulationID != -1) pPayload->RegisterLogicalRanges();
  const CollisionMask* pMask = pPayload->GetCollisionMask();
  const int32_t iHeight = pMask != nullptr ? pMask->GetHeight() : 0;
  // What the drop will make it collide with: a pooled payload never dropped
  // has no collision types yet, and one back in its pool keeps those of its
  // last state (the sea's, say).
  const uint32_t uTypes = pPayload->GetDropCollisionTypes();
  // The creature setting it down stands where it is dropped: it never
  // blocks its own drop.
  struct LauncherPass {
    BasePayload* p;
    ~LauncherPass() { p->SetSpawnSearchLauncher(-1); }
  } pass{pPayload};
  pPayload->SetSpawnSearchLauncher(drop.m_Launcher);
  const auto isFree = [&](float x, float y) {
    return pPhysics->CheckEntityCollisionTypes(pPayload, x, y, uTypes, false) == nullptr;
  };
  const float x = drop.m_Position[0];
  const float y = drop.m_Position[1];
  if (isFree(x, y)) {
    eSpace = SpawnSpace::kFreeAlready;
    return false;
  }
  // Up and down by up to the mask's height at the drop position, then the
  // same back at the launcher's side of the drop offset (landscape y grows
  // downwards: + i is lower). The answer is true for a lower spot only.
  const float afStarts[2][2] = {{x, y}, {x - drop.m_LaunchOffset[0], y - drop.m_LaunchOffset[1]}};
  for (const auto& start : afStarts)
    for (int32_t i = 0; i < iHeight; ++i) {
      const float fStep = static_cast<float>(i);
      for (const bool bLower : {false, true}) {
        const float fY = bLower ? start[1] + fStep : start[1] - fStep;
        if (!isFree(start[0], fY)) continue;
        drop.m_Position[0] = start[0];
        drop.m_Position[1] = fY;
        eSpace = bLower ? SpawnSpace::kLower : SpawnSpace::kHigher;
        return bLower;
      }
    }
  return false;
}
