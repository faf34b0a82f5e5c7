// The sentry gun's own block from outside (a save, a replay, a peer): a
// block with an unknown state, stray flag bits, a sweep direction other
// than 0 or 1, an angle that is not a number or a target index out of the
// round's range is refused whole, with a report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SentryGunPayload.h"

namespace {

using payload_test_world::PayloadTestWorld;
using Block = SentryGunPayload::SentryBlock;

template <class T>
void Put(std::vector<uint8_t>& block, size_t uAt, T value) {
  std::memcpy(block.data() + uAt, &value, sizeof(value));
}

TEST(SentryGunPayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  PayloadTestWorld world;
  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_SentryGun, afPosVel, -1);
  auto* p = static_cast<SentryGunPayload*>(world.SpawnDrop(drop));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->GetClass()->IsKindOf(&SentryGunPayload::c_class));
  EXPECT_EQ(p->GetSentryBlock().m_State, SentryGunPayload::kSentryState_Booting);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const Block before = p->GetSentryBlock();
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  struct Bad {
    const char* pszWhat;
    void (*pfnSpoil)(std::vector<uint8_t>&, float);
  };
  const Bad kBad[] = {
      {"state 7", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(Block, m_State), 7); }},
      {"state -1", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(Block, m_State), -1); }},
      {"flag bit 3", [](std::vector<uint8_t>& b, float) { b[offsetof(Block, m_Flags)] = 0x08; }},
      {"sweep direction 2", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(Block, m_SweepUp), 2); }},
      {"barrel angle NaN", [](std::vector<uint8_t>& b, float f) { Put<float>(b, offsetof(Block, m_BarrelAngle), f); }},
      {"target 48", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(Block, m_TargetZarn), 48); }},
      {"cursor -3", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(Block, m_SweepCursor), -3); }},
  };
  for (const Bad& bad : kBad) {
    std::vector<uint8_t> block = saved;
    Put<int32_t>(block, offsetof(Block, m_Ammo), 3);  // a change that must not land
    bad.pfnSpoil(block, fNaN);
    world.ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(world.Reported("restored SentryGunPayload block refused")) << bad.pszWhat;
    EXPECT_EQ(std::memcmp(&before, &p->GetSentryBlock(), sizeof(before)), 0) << bad.pszWhat;
  }
  std::vector<uint8_t> good = saved;
  Put<int32_t>(good, offsetof(Block, m_Ammo), 3);
  p->RestoreData(good.data());
  EXPECT_EQ(p->GetSentryBlock().m_Ammo, 3);
}

}  // namespace
