// Static guns in a headless match of the program's round, driven only by the
// logical input feed: the current creature walks up to a static mortar or a
// static flame thrower, takes it and fires its weapon. The mortar's shell
// flies, goes off and scatters its fragments; the flame thrower sprays its
// own flames. Two runs give the same checksum of the whole tree on every
// tick.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class StaticGunMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  static uint32_t InPlay(int32_t iKind) {
    PayloadMan* pMan = PayloadMan::GetInstance();
    uint32_t n = 0;
    for (uint32_t i = 0; pMan != nullptr && i < pMan->GetPoolSize(iKind); ++i) {
      BasePayload* p = pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false)) ++n;
    }
    return n;
  }

  // Payloads of the kind in play that hold a started trail of the kind's
  // named effect.
  static uint32_t TrailsInFlight(int32_t iKind) {
    PayloadMan* pMan = PayloadMan::GetInstance();
    uint32_t n = 0;
    for (uint32_t i = 0; pMan != nullptr && i < pMan->GetPoolSize(iKind); ++i) {
      BasePayload* p = pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      if (p != nullptr && p->IsInPlay(false, false) && p->GetTrailEffect() != -1 &&
          !p->GetTrailEffectName().empty())
        ++n;
    }
    return n;
  }

  // One whole run with a gun of the kind: the creature takes it and holds
  // the fire for a while; fnFired checks what the fire shows. Answers the
  // per-tick checksums of the tree.
  std::vector<uint32_t> Run(int32_t iKind, const std::function<void()>& fnFired) {
    KeepSums();
    BaseVehicle* pGun = StartWithVehicle(iKind);
    if (pGun == nullptr) return m_Sums;
    Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
    WalkUpTo(pZarn, pGun);
    Tick(60);
    PressEnterExit();
    EXPECT_TRUE(TickUntil([&] { return pZarn->IsUsingStaticGun(); }, 60));
    EXPECT_EQ(pGun->GetOccupantIndex(), pZarn->GetZarnIndex());
    Tick(30);
    Feed(kPositive, "ZarnFireWeapon", 1.0f);
    Tick(55);
    Feed(kZero, "ZarnFireWeapon", 0.0f);
    fnFired();
    return m_Sums;
  }
  void ExpectTwoRunsAgree(int32_t iKind, const std::function<void()>& fnFired) {
    const std::vector<uint32_t> first = Run(iKind, fnFired);
    ASSERT_FALSE(HasFailure());
    OpenRoundTest::TearDown();
    const std::vector<uint32_t> second = Run(iKind, fnFired);
    ASSERT_FALSE(HasFailure());
    gadgettest::ExpectSameTicks(first, second);
  }
};

TEST_F(StaticGunMatchTest, TheStaticMortarsShellGoesOffAndScattersItsFragments) {
  ExpectTwoRunsAgree(kVehicle_StaticMortar, [&] {
    EXPECT_TRUE(TickUntil([] { return InPlay(PayloadEnum::kPayload_StaticMortar) > 0; }, 120));
    // The shell in flight trails its smoke.
    EXPECT_EQ(TrailsInFlight(PayloadEnum::kPayload_StaticMortar), InPlay(PayloadEnum::kPayload_StaticMortar));
    EXPECT_TRUE(TickUntil([] { return Exploded(PayloadEnum::kPayload_StaticMortar); }, 600));
    EXPECT_GT(InPlay(PayloadEnum::kPayload_StaticMortarFragment), 0u);
    EXPECT_TRUE(TickUntil([] { return Exploded(PayloadEnum::kPayload_StaticMortarFragment); }, 600));
    EXPECT_FALSE(m_Asserts.HasExpression("not built yet"));
  });
}

TEST_F(StaticGunMatchTest, TheStaticFlameThrowerSpraysItsOwnFlames) {
  ExpectTwoRunsAgree(kVehicle_StaticFlameThrower, [&] {
    EXPECT_TRUE(TickUntil([] { return InPlay(PayloadEnum::kPayload_StaticFlameThrower) > 0; }, 120));
    // Not the creatures' own flame thrower's flames.
    EXPECT_EQ(InPlay(PayloadEnum::kPayload_FlameThrower), 0u);
  });
}

}  // namespace
