// The launchers and the angled firing cycle they run on: the burst timing,
// the power-up, the launch speed, what stops a burst, the turn ending in
// each state, and snapshots refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "game/render/SceneScriptMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

using namespace GadgetInputEvents;

// Counts the two callbacks for the tests. Start hands the same watcher to the gadget each time,
// and nothing sets the counts back, so a test that starts twice reads the sum of both runs.
class ProjectileWatcher : public GadgetWatcher {
 public:
  void OnDeployed() override { ++m_Deployed; }
  void OnCompleted() override { ++m_Completed; }
  int m_Deployed = 0;
  int m_Completed = 0;
};

// A launcher that may run as a chained sub-gadget.
class ProjectileProbe : public ProjectileGadget {
 public:
  // ORs the flag in, so the other launcher flags keep their values. The test calls this after
  // SetUp and Select and before it forces the power-up state.
  void SetChainedSub() { m_Ld.m_Flags |= kFlag_ChainedSub; }
};

// Drives the manager's own launcher through its states one tick at a time. The gadget, its
// parameters and the tick number are shared by the helpers: Start selects it, PressAndPowerUp
// brings it to the power-up, and Tick moves it on from there.
class ProjectileGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  // The gadget is put away before the base fixture is torn down, while its parameters and watcher
  // still exist. The pointer is null in a test that does not call Start, and a test may have
  // deselected the gadget already.
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetManFixture::TearDown();
  }
  // The manager's launcher, set up from the given gadget keys.
  void Start(const std::string& strKeys) {
    // Kept in a member so that the parsed keys outlive this function, because SetUp receives just
    // the raw pointer.
    m_pDatum = gadgettest::ParseEquip(strKeys);
    ASSERT_TRUE(m_pDatum);
    // The cast itself checks nothing; the class test on the next line confirms the type before the
    // pointer is used as a launcher.
    m_pGadget = static_cast<ProjectileGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Projectile));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&ProjectileGadget::c_class));
    // A second Start drops whatever the test changed in the parameters, such as owner flags or a
    // forced power, so a test has to set those after Start. The tick number is not reset here.
    m_Params = gadgettest::StandingParams();
    m_pGadget->SetUp(EquipEnum::kEquip_Bazooka, m_pDatum.Get());
    m_pGadget->SetWatcher(&m_Watcher);
    m_pGadget->Select(&m_Params);
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kReady);
  }
  // One logic tick at the next time step.
  void Tick() {
    // Time is computed from the tick number instead of being summed, so rounding errors do not
    // build up over a long burst. The first tick is at 1/60 s, not at zero.
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    // The outputs are reset before the update, so what a test reads after Tick was written by that
    // tick.
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    // The clear comes after the update. It drops the just-pressed mark and keeps the held state,
    // so a press sent before Tick counts as new for one update, and the button stays down until a
    // kZero is sent.
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Ready, then deploying, then the press: the power-up starts.
  void PressAndPowerUp() {
    // Selection leaves the gadget ready, and one tick takes it to deploying. The press has to be
    // sent between the two ticks. On return no time has been spent in the power-up yet: the next
    // Tick is its first.
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kDeploying);
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kPowerUp);
  }

  QebPtr<QebScript::Datum> m_pDatum;
  ProjectileGadget* m_pGadget = nullptr;
  ProjectileWatcher m_Watcher;
  GadgetParams m_Params;
  // The number of the next tick. A test that calls Start again sets it back to 1, so that the time
  // restarts with the fresh parameters.
  int32_t m_iTick = 1;
};

// The alternate delay comes first: the gaps are 0.3, 0.1, 0.3, and the last bullet is followed by
// 0.1 before the burst ends. That puts the bullets at 0, 0.3, 0.4 and 0.7 s and the end at 0.8 s.
TEST_F(ProjectileGadgetTest, ABurstOfFourWithAlternatingDelaysFiresOnTheFirstTickAtOrAfterEachTime) {
  Start("NumBulletsPerShot = 4; DelayBetweenBullets = 0.1; DelayBetweenBulletsAlt = 0.3; PowerUpTime = 0.0;");
  PressAndPowerUp();
  Tick();  // full power at once: firing
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  std::vector<float> fired;
  float fEnd = -1.0f;
  // A negative end time means the burst is still running. The limit of 120 ticks, or two seconds,
  // stops the loop if the burst does not end.
  for (int i = 0; i < 120 && fEnd < 0.0f; ++i) {
    const uint32_t uBefore = m_pGadget->GetPayloadsLaunched();
    Tick();
    // A change of the counter marks a firing tick. Two bullets launched on one tick would add a
    // single entry, and the size check below would then fail.
    if (m_pGadget->GetPayloadsLaunched() != uBefore) fired.push_back(m_Params.m_Time);
    if (m_pGadget->GetState() != AngledGadget::kFiring) fEnd = m_Params.m_Time;
  }
  ASSERT_EQ(fired.size(), 4u);
  const float t = fired[0];
  const float kOffsets[4] = {0.0f, 0.3f, 0.4f, 0.7f};
  for (size_t i = 1; i < 4; ++i) {
    // Each delay counts from the tick the previous bullet fired on.
    const float fDue = fired[i - 1] + (kOffsets[i] - kOffsets[i - 1]);
    // The two bounds together pin the first tick at or after the due time: not earlier, apart from
    // float rounding, and less than one step late.
    EXPECT_GE(fired[i], fDue - 1e-5f) << i;
    EXPECT_LT(fired[i], fDue + kStep) << i;
    // Each gap may run up to one step late and the next counts from there, so the lateness adds
    // up: three gaps allow three steps, and the end of the burst, after a fourth, allows four.
    EXPECT_NEAR(fired[i] - t, kOffsets[i], 3 * kStep) << i;
  }
  EXPECT_NEAR(fEnd - t, 0.8f, 4 * kStep);
  EXPECT_GE(fEnd, fired[3] + 0.1f - 1e-5f);
  EXPECT_EQ(m_Watcher.m_Completed, 1);
  // This is the sum of the configured delays, 0.3 + 0.1 + 0.3 + 0.1, so it is exactly 0.8 although
  // the measured burst may run some steps longer.
  EXPECT_FLOAT_EQ(m_pGadget->GetTotalFiringTime(), 0.8f);
}

// With no bullets the gadget still goes through the firing state and waits out the launch delay.
// The use counts as one deployment and completes once, although nothing was launched.
TEST_F(ProjectileGadgetTest, NoBulletsPerShotEndsTheBurstAtLaunchTimeWithoutAPayload) {
  Start("NumBulletsPerShot = 0; PowerUpTime = 0.0; LaunchDelay = 0.25;");
  PressAndPowerUp();
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  // The launch time is a point on the same clock as the tick time, not a delay, so it can be
  // compared with the tick on which the burst ended.
  const float fLaunch = m_pGadget->GetLaunchTime();
  while (m_pGadget->GetState() == AngledGadget::kFiring && m_Params.m_Time < 2.0f) Tick();
  EXPECT_GE(m_Params.m_Time, fLaunch);
  EXPECT_LT(m_Params.m_Time, fLaunch + kStep);
  EXPECT_EQ(m_pGadget->GetPayloadsLaunched(), 0u);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  EXPECT_EQ(m_Watcher.m_Completed, 1);
}

// One tick sets the full power and also moves on to firing. The power written to the output stays
// 0, so GetPower and the output differ here.
TEST_F(ProjectileGadgetTest, NoPowerUpTimeGivesFullPowerOnTheFirstTickWithNoReportedPower) {
  Start("PowerUpTime = 0.0;");
  PressAndPowerUp();
  Tick();
  EXPECT_FLOAT_EQ(m_pGadget->GetPower(), 1.0f);
  EXPECT_TRUE(m_Params.m_StateFlags.Get(13));
  EXPECT_TRUE(m_Params.m_RequestFlags.Get(15));
  EXPECT_FLOAT_EQ(m_Params.m_OutPower, 0.0f);
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
}

// The speed is the minimum plus the power's share of the range, 4 + 16 * power. Half power gives
// 12, a forced 0 gives 4, a forced 0.75 gives 16, and full power gives 20. A forced power of -1
// means that none is forced.
TEST_F(ProjectileGadgetTest, TheSpeedGrowsWithThePowerAndAForcedPowerReplacesIt) {
  struct Case {
    // The most ticks the button is held. The case of 200 runs past the one-second power-up, so the
    // gadget fires by itself at full power and the holding loop stops early.
    int iHeldTicks;
    float fForced;
    float fPower;
  };
  // 30 ticks of a one-second power-up give power 0.5; releasing sends it.
  const Case kCases[] = {{30, -1.0f, 0.5f}, {30, 0.0f, 0.0f}, {10, 0.75f, 0.75f}, {200, -1.0f, 1.0f}};
  for (const Case& c : kCases) {
    if (m_pGadget != nullptr) m_pGadget->Deselect(&m_Params);
    m_iTick = 1;
    Start("NumBulletsPerShot = 1; PowerUpTime = 1.0; MinShotPower = 4.0; MaxShotPower = 20.0;");
    // Set after Start, which replaces the parameters.
    m_Params.m_ForcedPower = c.fForced;
    // The cases share one gadget object, so the launches are checked as a difference from here and
    // not against a fixed count.
    const uint32_t uBefore = m_pGadget->GetPayloadsLaunched();
    PressAndPowerUp();
    for (int i = 0; i < c.iHeldTicks && m_pGadget->GetState() == AngledGadget::kPowerUp; ++i) Tick();
    gadgettest::Send(kZero, "ZarnFireWeapon", 0.0f);
    // After a release one tick is needed to leave the power-up. A gadget that reached full power
    // is firing already, and a further tick here would use up the bullet's tick before the state
    // is checked.
    if (m_pGadget->GetState() == AngledGadget::kPowerUp) Tick();  // released: firing
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring) << c.iHeldTicks;
    Tick();  // the bullet
    ASSERT_EQ(m_pGadget->GetPayloadsLaunched(), uBefore + 1u) << c.iHeldTicks;
    const XVector2f v = m_pGadget->GetLastLaunchVelocity();
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 16.0f * c.fPower + 4.0f, 1e-3f) << c.iHeldTicks;
    EXPECT_NEAR(m_pGadget->GetLastLaunchPosition().x, 100.0f, 1e-4f);
    EXPECT_NEAR(m_pGadget->GetLastLaunchPosition().y, 200.0f, 1e-4f);
    m_Params.m_ForcedPower = -1.0f;
  }
}

TEST_F(ProjectileGadgetTest, DamageTakenDuringTheBurstStopsTheRemainingBullets) {
  // The stats are passed to nothing, so the gadget has to find the current object by itself. It is
  // created before the launcher starts and released after the launcher is put away.
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  Start("NumBulletsPerShot = 5; DelayBetweenBullets = 0.1; PowerUpTime = 0.0;");
  PressAndPowerUp();
  Tick();
  Tick();  // the first bullet
  ASSERT_EQ(m_pGadget->GetPayloadsLaunched(), 1u);
  pStats->SetDamagePending(true);
  // Thirty ticks are half a second. The four bullets left, 0.1 s apart, would be out by then if
  // the damage did not stop them.
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetPayloadsLaunched(), 1u);
  EXPECT_NE(m_pGadget->GetState(), AngledGadget::kFiring);
  EXPECT_GE(m_Watcher.m_Completed, 1);  // the burst's end, then the shutdown's
  m_pGadget->Deselect(&m_Params);
  pStats = nullptr;
}

TEST_F(ProjectileGadgetTest, AnInterruptedOwnerDuringThePowerUpWaitsWithNothingLaunched) {
  // The long power-up time makes sure that the interruption, and not full power, is what ends this
  // state.
  Start("PowerUpTime = 2.0;");
  PressAndPowerUp();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_InSea, true);
  Tick();
  // The wait ends at once (no payload to wait for): the gadget shuts down.
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kShutdown);
  EXPECT_FLOAT_EQ(m_pGadget->GetPower(), 0.0f);
  // Further ticks show that no bullet follows late. The interrupted use still counts as a
  // deployment.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetPayloadsLaunched(), 0u);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
}

// A cycle that has not reached the power-up is dropped at once, while one in power-up or firing
// runs on. One watcher serves the three starts, so its zero count near the end also shows that the
// two dropped cycles signalled no completion.
TEST_F(ProjectileGadgetTest, TheTurnEndingStopsTheCycleOnlyWhileReadyTargetingOrDeploying) {
  Start("PowerUpTime = 0.0; NumBulletsPerShot = 3; DelayBetweenBullets = 1.0;");
  m_pGadget->OnTurnEnding();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kDead);
  m_pGadget->Deselect(&m_Params);
  m_iTick = 1;
  Start("PowerUpTime = 0.0; NumBulletsPerShot = 3; DelayBetweenBullets = 1.0;");
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kDeploying);
  m_pGadget->OnTurnEnding();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kDead);
  m_pGadget->Deselect(&m_Params);
  m_iTick = 1;
  Start("PowerUpTime = 0.0; NumBulletsPerShot = 3; DelayBetweenBullets = 1.0;");
  PressAndPowerUp();
  m_pGadget->OnTurnEnding();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kPowerUp);
  // The first tick ends the power-up and the second launches the first bullet. With one second
  // between bullets the burst is still open when the turn ends.
  Tick();
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  m_pGadget->OnTurnEnding();
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  // Put away while firing: the completion is signalled first.
  EXPECT_EQ(m_Watcher.m_Completed, 0);
  m_pGadget->Deselect(&m_Params);
  EXPECT_EQ(m_Watcher.m_Completed, 1);
  EXPECT_EQ(m_pGadget->GetState(), AngledGadget::kDead);
}

// The state is forced instead of reached through a press. One update leaves the power-up in spite
// of its five seconds, and the power stays 0. The fixture's own gadget pointer stays null here.
TEST_F(ProjectileGadgetTest, AChainedSubGadgetNeverPowersUp) {
  QebPtr<ProjectileProbe> pProbe = new ProjectileProbe;
  QebPtr<QebScript::Datum> pDatum = gadgettest::ParseEquip("PowerUpTime = 5.0;");
  pProbe->SetUp(EquipEnum::kEquip_Bazooka, pDatum.Get());
  pProbe->Select(&m_Params);
  pProbe->SetChainedSub();
  pProbe->SetState(&m_Params, AngledGadget::kPowerUp);
  // A copy, so the time set for this update does not change the parameters later given to
  // Deselect.
  GadgetParams p = m_Params;
  p.m_Time = 1.0f;
  pProbe->UpdateGadget(p);
  EXPECT_EQ(pProbe->GetState(), AngledGadget::kFiring);
  EXPECT_FLOAT_EQ(pProbe->GetPower(), 0.0f);
  pProbe->Deselect(&m_Params);
}

TEST_F(ProjectileGadgetTest, ASnapshotWithABadBlockAnywhereIsRefusedWhole) {
  Start("PowerUpTime = 0.0;");
  PressAndPowerUp();
  // The launcher's own data comes first in the snapshot and the angled block follows, starting
  // with its state. A bad value in the second block must also leave the first unapplied, which is
  // why both are tried.
  constexpr uint32_t kAngled = ProjectileGadget::kOwnDataSize;
  gadgettest::ExpectRefusedWhole(
      *m_pGadget,
      {{kAngled, 11},                                                        // angled state
       {kAngled, -1},                                                        // angled state
       {offsetof(ProjectileGadget::LauncherData, m_FireInput), 2},           // fire input
       {offsetof(ProjectileGadget::LauncherData, m_fGadgetPower), 0x7FC00000},  // NaN power
       {kAngled + offsetof(AngledGadget::AngledData, m_MuzzleVehicle), 99}},
      [&] { Tick(); });
}

// The meshes of a shot: selected, the gadget makes its muzzle flash and its
// sixteen cartridges, hidden; each shot shows the flash and the next
// cartridge of the ring (wrapping after sixteen); put away, all hide and the
// ring starts again. With no owner creature to hang them on (no team logic
// here) the flash shows unattached and the cartridge at the origin.
TEST_F(ProjectileGadgetTest, EachShotShowsTheMuzzleFlashAndTheNextCartridgeOfTheRing) {
  QebAssertCapture asserts;
  xrmtest::GrmTestScope scope;
  xrmbundletest::StartClasses();
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  scope.pGrm->SetMaxInstances(kRDT_Mesh, 40);  // the flash and sixteen shells, made twice
  scope.Start();
  auto* pLayer = new SceneLayer;
  pLayer->SetName(SceneLayerNames[AngledGadget::kShotMeshLayer]);
  scope.pScript->AddLayer(pLayer);
  scope.pScript->RenumberLayers();
  for (const char* pszName : {"Flash", "Shell"}) scope.pGrm->RegisterDescriptor(LocatorTestMesh(pszName, {}));
  Start("MuzzleQeb = { Mesh = \"Flash\"; Locator = \"muzzleLocator\"; }"
        " CartridgeQeb = { Mesh = \"Shell\"; Locator = \"cartridgeLocator\"; }");
  // The mask is compared with itself so that each of its bits must be set. Selecting just records
  // the requests; the meshes are made in GraphicalUpdate.
  EXPECT_EQ(m_pGadget->GetGraphicsRequests() & AngledGadget::kGfx_Load, AngledGadget::kGfx_Load);
  asserts.Clear();  // the fixture's own set-up reports (its data is not in the tweak cache)
  m_pGadget->GraphicalUpdate(0.0f);
  // A reference and not a copy, so the later checks see the slot as it is after each update.
  const AngledGadget::ShotMesh& flash = m_pGadget->GetMuzzleMesh();
  ASSERT_TRUE(flash.m_bLoaded);
  ASSERT_NE(flash.m_pInstance, nullptr);
  EXPECT_EQ(flash.m_strLocator, "muzzleLocator");
  EXPECT_FALSE(flash.m_pInstance->IsVisible());
  for (int32_t i = 0; i < AngledGadget::kNumCartridges; ++i) {
    ASSERT_TRUE(m_pGadget->GetCartridgeMesh(i).m_bLoaded) << i;
    EXPECT_FALSE(m_pGadget->GetCartridgeMesh(i).m_pInstance->IsVisible()) << i;
  }
  EXPECT_EQ(m_pGadget->GetGraphicsRequests(), 0u);
  // Two shots more than the ring holds: shots 17 and 18 use cartridges 0 and 1 again.
  for (int32_t iShot = 1; iShot <= AngledGadget::kNumCartridges + 2; ++iShot) {
    // The qualified name calls the base class's version directly, without virtual dispatch and
    // without running a firing cycle.
    m_pGadget->AngledGadget::ShowMuzzleFlash(m_Params);
    m_pGadget->GraphicalUpdate(0.0f);
    EXPECT_TRUE(flash.m_pInstance->IsVisible()) << iShot;
    EXPECT_EQ(m_pGadget->GetCartridgeRingPosition(), iShot % AngledGadget::kNumCartridges) << iShot;
    // The ring position is already the next cartridge, so the one just shown is one behind: shot 1
    // shows cartridge 0 and leaves the position at 1.
    const AngledGadget::ShotMesh& shell = m_pGadget->GetCartridgeMesh((iShot - 1) % AngledGadget::kNumCartridges);
    EXPECT_TRUE(shell.m_pInstance->IsVisible()) << iShot;
    EXPECT_EQ(shell.m_pInstance->GetPosition(), (XVector3f{0.0f, 0.0f, 0.0f})) << iShot;
  }
  EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() != 0 ? asserts.Records()[0].strReport : "");
  m_pGadget->Deselect(&m_Params);
  // Like showing, hiding takes effect in the graphical update, not in Deselect itself.
  m_pGadget->GraphicalUpdate(0.0f);
  EXPECT_FALSE(flash.m_pInstance->IsVisible());
  for (int32_t i = 0; i < AngledGadget::kNumCartridges; ++i)
    EXPECT_FALSE(m_pGadget->GetCartridgeMesh(i).m_pInstance->IsVisible()) << i;
  EXPECT_EQ(m_pGadget->GetCartridgeRingPosition(), 0);
  // Another equipment of the kind naming other meshes (here the two
  // swapped) shows its own, not the meshes made for the first; one naming
  // none shows none.
  const auto madeFrom = [](const AngledGadget::ShotMesh& r) {
    return std::string(r.m_pInstance != nullptr ? r.m_pInstance->GetDescriptor()->GetResourceId() : "");
  };
  Start("MuzzleQeb = { Mesh = \"Shell\"; Locator = \"muzzleLocator\"; }"
        " CartridgeQeb = { Mesh = \"Flash\"; Locator = \"cartridgeLocator\"; }");
  asserts.Clear();
  m_pGadget->GraphicalUpdate(0.0f);
  ASSERT_TRUE(m_pGadget->GetMuzzleMesh().m_bLoaded);
  EXPECT_EQ(madeFrom(m_pGadget->GetMuzzleMesh()), "Shell");
  for (int32_t i = 0; i < AngledGadget::kNumCartridges; ++i) {
    ASSERT_TRUE(m_pGadget->GetCartridgeMesh(i).m_bLoaded) << i;
    EXPECT_EQ(madeFrom(m_pGadget->GetCartridgeMesh(i)), "Flash") << i;
  }
  m_pGadget->Deselect(&m_Params);
  m_pGadget->GraphicalUpdate(0.0f);
  Start("MuzzleQeb = { Mesh = \"\"; Locator = \"\"; } CartridgeQeb = { Mesh = \"\"; Locator = \"\"; }");
  asserts.Clear();
  m_pGadget->GraphicalUpdate(0.0f);
  m_pGadget->AngledGadget::ShowMuzzleFlash(m_Params);
  m_pGadget->GraphicalUpdate(0.0f);
  EXPECT_FALSE(m_pGadget->GetMuzzleMesh().m_bLoaded);
  // A slot with nothing loaded still has an instance, so the pointer is followed without a null
  // check.
  EXPECT_FALSE(m_pGadget->GetMuzzleMesh().m_pInstance->IsVisible());
  EXPECT_FALSE(m_pGadget->GetCartridgeMesh(0).m_bLoaded);
  EXPECT_FALSE(m_pGadget->GetCartridgeMesh(0).m_pInstance->IsVisible());
  EXPECT_EQ(asserts.Count(), 0u) << (asserts.Count() != 0 ? asserts.Records()[0].strReport : "");
  m_pGadget->Deselect(&m_Params);
  m_pGadget->GraphicalUpdate(0.0f);
  // A kind naming a mesh the bundles do not hold is reported, and its
  // requests wait for the next frame.
  m_pGadget->ReleaseGraphics();
  Start("MuzzleQeb = { Mesh = \"NoSuchFlash\"; Locator = \"muzzleLocator\"; }");
  asserts.Clear();
  m_pGadget->GraphicalUpdate(0.0f);
  EXPECT_TRUE(asserts.HasExpression("((HRESULT)(hRes) >= 0)"));
  EXPECT_FALSE(m_pGadget->GetMuzzleMesh().m_bLoaded);
  // The request bits must outlast the failed load; if they were cleared, there would be no second
  // try.
  EXPECT_EQ(m_pGadget->GetGraphicsRequests() & AngledGadget::kGfx_Load, AngledGadget::kGfx_Load);
  m_pGadget->Deselect(&m_Params);
  m_pGadget->ReleaseGraphics();
  // Runs after the release, so that what it handed back is freed while the resource manager of
  // this scope still exists.
  scope.pGrm->FlushPendingFrees();
}

}  // namespace

TEST_F(ProjectileGadgetTest, EachBulletStartsTheShellEffectAtTheShellPointTurnedWithTheAim) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"Shells.txt", "File = shells.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  Start("NumBulletsPerShot = 2; DelayBetweenBullets = 0.1; PowerUpTime = 0.0; ShellEffect = \"Shells\";");
  AimAngleHelper* pAim = m_pMan->GetAimAngleHelper();
  pAim->SetAimAngle(1, 60.0f);
  PressAndPowerUp();
  Tick();
  ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  uint32_t uStarts = 0;
  for (int i = 0; i < 60 && m_pGadget->GetState() == AngledGadget::kFiring; ++i) {
    const uint32_t uBefore = m_pGadget->GetPayloadsLaunched();
    // Read before the tick, so it is the aim the update starts with. The effect's turn is the
    // negated angle in radians: 30 degrees would give about -0.524.
    const float a = pAim->GetAimVector(1, nullptr);
    Tick();
    if (m_pGadget->GetPayloadsLaunched() == uBefore) continue;
    ++uStarts;
    // The queued start runs in the effects manager's update.
    tree.Tick(false);
    const int32_t h = m_pGadget->GetLauncherData().m_ShellEffect;
    ASSERT_GE(h, 0);
    const BaseParticleEffect* pEffect = tree.Effects().GetEffect(h);
    ASSERT_NE(pEffect, nullptr);
    const BaseParticleEffect::LogicalBlock& ld = pEffect->GetLogicalBlock();
    EXPECT_STREQ(ld.m_Name, "Shells");
    EXPECT_FLOAT_EQ(ld.m_Rotation[0], 0.0f);
    EXPECT_FLOAT_EQ(ld.m_Rotation[2], -a * 3.14159265f / 180.0f) << uStarts;
    // Rules out a level aim, with which the rotation check above would hold even if the aim were
    // ignored.
    EXPECT_NE(ld.m_Rotation[2], 0.0f);
    // Without shell offsets the shell point is the owner's, in world space.
    EXPECT_FLOAT_EQ(ld.m_Position[0], m_Params.m_PosX);
    // The vertical axis of the parameters runs opposite to that of the world, hence the sign.
    EXPECT_FLOAT_EQ(ld.m_Position[1], -m_Params.m_PosY);
  }
  EXPECT_EQ(uStarts, 2u);
  // One effect serves the whole burst.
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_ParticleEffectCount, 1);
}
