// A rope controller's block comes from replays and peers: any bytes are
// refused or restored into a state the controller's step can run from.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/NinjaRopePhysics.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

template <class Rope>
int RopeRestoreFuzzOne(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  physics_world_test::PhysicsWorld* pWorld = &physics_world_test::SharedMixedWorld();
  physics_world_test::WorldTestEntity& roper = *pWorld->m_Entities[0];
  QebPtr<Rope> pRope = new Rope;
  pRope->ResetRope();
  pRope->SetSettings(10.0f, 100.0f, 20.0f, 2.0f, 5.0f);
  pRope->SetRoper(&roper);
  std::vector<uint8_t> block(pRope->GetDataSize());
  pRope->SaveData(block.data());
  if (uSize != 0) std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (pRope->RestoreData(block.data()) != block.size()) std::abort();
  if (!NinjaRopePhysics::IsValidData(pRope->GetRopeData())) std::abort();
  for (int i = 0; i < 4; ++i) {
    pRope->SetInputs(i & 1, i & 2, true, false, i == 1, true);
    pRope->Update();
    pRope->UpdateGraphics();
  }
  if (roper.IsOnRope()) roper.LeaveRope();
  return 0;
}
