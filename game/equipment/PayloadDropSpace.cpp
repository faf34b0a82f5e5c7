// PayloadMan::FindDropSpace: where a placed payload (a mine, dynamite, a
// sentry gun) may enter play beside the creature that sets it down.
#include <cstdint>

#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

bool PayloadMan::FindDropSpace(PayloadDrop& drop) {
  if (drop.m_Kind == kPayload_Max) QebAssertFailed("PayloadMan", __LINE__, "ePayloadType != kPayload_Max");
  BasePayload* pPayload = FindFreePayload(drop.m_Kind);
  if (pPayload == nullptr) return false;
  PhysicsMan* pPhysics = drop.m_SimulationID == -1 ? PhysicsMan::GetMainInstance() : nullptr;
  if (pPhysics == nullptr) return true;
  const CollisionMask* pMask = pPayload->GetCollisionMask();
  const int32_t iHeight = pMask != nullptr ? pMask->GetHeight() : 1;
  const auto isFree = [&](float x, float y) { return pPhysics->CheckEntityCollision(pPayload, x, y, false) == nullptr; };
  // The drop position first, then the owner's side of the drop offset
  // (landscape y grows downwards).
  const float afStarts[2][2] = {{drop.m_Position[0], drop.m_Position[1]},
                                {drop.m_Position[0] - drop.m_LaunchOffset[0], drop.m_Position[1] + drop.m_LaunchOffset[1]}};
  for (const auto& start : afStarts) {
    if (isFree(start[0], start[1])) {
      drop.m_Position[0] = start[0];
      drop.m_Position[1] = start[1];
      return true;
    }
    for (int32_t i = 0; i < iHeight - 1; ++i) {
      const float fStep = static_cast<float>(i);
      for (const float y : {start[1] - fStep, start[1] + fStep}) {
        if (isFree(start[0], y)) {
          drop.m_Position[0] = start[0];
          drop.m_Position[1] = y;
          return true;
        }
      }
    }
  }
  return false;
}
