// The air strikes: the plane run through its states and the line of
// release points in each direction, the drop without a plane, the AI
// simulation's run without a plane, the payload kinds per bomb, cancels,
// and a bad block refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/DelayedBombDropGadget.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/qebscript/DatumAccess.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "game/render/BaseMesh.h"
#include "game/world/DestructibleEntity.h"

namespace {

class BombDropWatcher : public GadgetWatcher {
 public:
  void OnDeployed() override { ++m_Deployed; }
  void OnCompleted() override { ++m_Completed; }
  int m_Deployed = 0;
  int m_Completed = 0;
};

// A strike (the plane's or the submarine's) that keeps every drop it hands
// over.
struct Drop {
  int32_t iKind;
  float x, y, vx, vy;  // world
  float fTime;
  float fPlaneX;  // the plane's x as the bomb leaves
  float fFuse;
};
template <class Strike>
class StrikeProbe : public Strike {
 public:
  void CustomisePayloadDrop(PayloadDrop& drop, GadgetParams& rParams) override {
    const BaseMesh* pMesh = this->GetPlaneMesh();
    m_pDrops->push_back({drop.m_Kind, drop.m_Position[0], -drop.m_Position[1], drop.m_Velocity[0],
                         -drop.m_Velocity[1], rParams.m_Time,
                         pMesh != nullptr ? pMesh->GetLogicalData().m_Position[0] : 0.0f, drop.m_FuseTime});
    Strike::CustomisePayloadDrop(drop, rParams);
  }
  std::vector<Drop>* m_pDrops = nullptr;
};

const char* const kBombDropPlaneKeys =
    "TargetHelper = { RequiresStrikeDirection = true; } DroppedByPlane = true; NumBombsPerDrop = 5; "
    "FlightFanfareSound = \"\"; PlaneTrailFX = \"\"; PlaneXMovement = 40.0; PlaneMeshName = \"Plane\"; "
    "PlaneMeshScale = { x = 2.0; y = 3.0; } CameraClampAdjustment = { x = 0.0; y = 0.0; } "
    "OverrideTargetPosition = false; PlaneOffsetAboveLandscape = 100.0; AutoBombDrop = true; BombGapX = 30.0; "
    "BombWindowSizeBefore = 0.0; InitialSpeed = 4.0; BombDropAngleDegs = 0.0; FlyTime = 2.0; ResetDelaySecs = 1.0; "
    "StrikeSound = \"\";";

class BombDropGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void TearDown() override {
    if (m_pGadget && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    if (m_pGadget) m_pGadget->OnRemoved();
    m_pGadget = nullptr;
    if (m_pSimMan) m_pSimMan->OnRemoved();
    m_pSimMan = nullptr;
    GadgetManFixture::TearDown();
  }
  // A strike over the given manager's helpers (a simulation's when asked).
  void Start(const std::string& strKeys, int32_t iFacing = 1, bool bSimulation = false, bool bSubmarine = false) {
    m_pDatum = gadgettest::ParseEquip(strKeys);
    ASSERT_TRUE(m_pDatum);
    StartWith(EquipEnum::kEquip_AirStrike, m_pDatum.Get(), iFacing, bSimulation, bSubmarine);
  }
  // A strike set up from the equipment's own data.
  void StartWith(int32_t iEquip, const QebScript::Datum* pDatum, int32_t iFacing = 1, bool bSimulation = false,
                 bool bSubmarine = false) {
    GadgetMan* pMan = m_pMan.Get();
    if (bSimulation) {
      m_pSimMan = new GadgetMan;
      m_pSimMan->SetSimulationID(3);
      m_pSimMan->Initialize();
      pMan = m_pSimMan.Get();
    }
    m_pHelper = pMan->GetTargetHelper();
    m_Drops.clear();
    if (bSubmarine) {
      auto* pProbe = new StrikeProbe<DelayedBombDropGadget>;
      pProbe->m_pDrops = &m_Drops;
      m_pGadget = pProbe;
    } else {
      auto* pProbe = new StrikeProbe<BombDropGadget>;
      pProbe->m_pDrops = &m_Drops;
      m_pGadget = pProbe;
    }
    if (bSimulation) m_pGadget->SetSimulationID(3);
    m_pGadget->SetInputLinkKey(77);
    m_pGadget->SetHelpers(pMan->GetTargetHelper(), pMan->GetFuseTimeHelper(), pMan->GetAimAngleHelper());
    m_pGadget->Initialize();
    m_Params = gadgettest::StandingParams();
    m_Params.m_Input.m_Facing = iFacing;
    m_pGadget->SetUp(iEquip, pDatum);
    m_pGadget->SetWatcher(&m_Watcher);
    m_pGadget->Select(&m_Params);
  }
  void Tick() {
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    m_States.push_back(m_pGadget->GetState());
    gadgettest::Send(GadgetInputEvents::kClear, nullptr, 0.0f);
  }
  // Targeting starts; the cursor goes to the point and select is pressed.
  void ChooseTarget(float fX, float fY) {
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BombDropGadget::kState_Targeting);
    Tick();  // the helper's first frame
    m_pHelper->SetTargetPosition(fX, fY);
    m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    Tick();
    // The helper ends in that tick; the strike sees it in the next.
    ASSERT_TRUE(m_pHelper->IsTargetChosen());
    Tick();
  }
  bool RunUntil(int32_t iState, int iMaxTicks) {
    for (int i = 0; i < iMaxTicks; ++i) {
      if (m_pGadget->GetState() == iState) return true;
      Tick();
    }
    return m_pGadget->GetState() == iState;
  }
  std::vector<int32_t> DistinctStates() const {
    std::vector<int32_t> out;
    for (int32_t s : m_States)
      if (out.empty() || out.back() != s) out.push_back(s);
    return out;
  }

  QebPtr<GadgetMan> m_pSimMan;
  QebPtr<BombDropGadget> m_pGadget;
  std::vector<Drop> m_Drops;
  TargetHelper* m_pHelper = nullptr;
  QebPtr<QebScript::Datum> m_pDatum;
  BombDropWatcher m_Watcher;
  GadgetParams m_Params;
  int32_t m_iTick = 1;
  std::vector<int32_t> m_States;
};

TEST_F(BombDropGadgetTest, APlaneRunPassesEveryStateAndReleasesEachBombOnceThePlaneIsPastItsPointOfTheLine) {
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  for (int32_t iDir : {1, 0}) {
    SCOPED_TRACE(iDir);
    TearDown();
    m_States.clear();
    m_iTick = 1;
    m_Watcher = BombDropWatcher();
    GadgetManFixture::SetUp();
    Start(kBombDropPlaneKeys, iDir);
    ChooseTarget(200.0f, -100.0f);
    ASSERT_EQ(m_pGadget->GetState(), BombDropGadget::kState_PlaneArriving);
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
    // The plane enters from the side the strike comes from, mirrored when
    // it flies towards positive x.
    BaseMesh* pPlane = m_pGadget->GetPlaneMesh();
    ASSERT_NE(pPlane, nullptr);
    const BaseMeshLd& mesh = pPlane->GetLogicalData();
    const float fWidth = world.right - world.left;
    EXPECT_FLOAT_EQ(mesh.m_Position[0], iDir == 1 ? -fWidth : fWidth);
    EXPECT_FLOAT_EQ(mesh.m_Position[1], world.top + 100.0f + 400.0f);
    EXPECT_FLOAT_EQ(mesh.m_Scale[0], iDir == 1 ? -2.0f : 2.0f);
    EXPECT_TRUE(pPlane->IsVisible());
    // The line of five is centred on the target, ten units below the plane.
    const auto& d = m_pGadget->GetBombData();
    EXPECT_FLOAT_EQ(d.m_ReleaseX, iDir == 1 ? 200.0f - 60.0f : 200.0f + 60.0f);
    EXPECT_FLOAT_EQ(d.m_ReleaseY, world.top + 100.0f + 400.0f - 10.0f);
    ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 2000));
    ASSERT_EQ(m_Drops.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      const float fWant = iDir == 1 ? 140.0f + 30.0f * static_cast<float>(i) : 260.0f - 30.0f * static_cast<float>(i);
      EXPECT_FLOAT_EQ(m_Drops[i].x, fWant) << i;
      EXPECT_FLOAT_EQ(m_Drops[i].y, d.m_ReleaseY);
      EXPECT_EQ(m_Drops[i].iKind, PayloadEnum::kPayload_AirStrike);
      // Straight down: the angle is 0.
      EXPECT_FLOAT_EQ(m_Drops[i].vx, 0.0f);
      EXPECT_FLOAT_EQ(m_Drops[i].vy, -4.0f);
      // Released on the first tick the plane is past the point (it moves
      // 40 units a tick), or, at one bomb a tick, the tick after the last.
      const float fPast = (m_Drops[i].fPlaneX - fWant) * (iDir == 1 ? 1.0f : -1.0f);
      EXPECT_GT(fPast, 0.0f) << i;
      const bool bNextTick = i > 0 && std::fabs(m_Drops[i].fTime - m_Drops[i - 1].fTime - kStep) < 1e-4f;
      EXPECT_TRUE(fPast <= 40.0f || bNextTick) << i;
    }
    EXPECT_EQ(DistinctStates(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_Watcher.m_Completed, 1);
    EXPECT_FALSE(pPlane->IsVisible());
  }
}

TEST_F(BombDropGadgetTest, AnAISimulationSkipsThePlaneAndReleasesOneBombPerTickAlongTheLine) {
  Start(kBombDropPlaneKeys, 1, true);
  EXPECT_EQ(m_pGadget->GetPlaneMesh(), nullptr);
  ChooseTarget(0.0f, 0.0f);
  for (int i = 0; i < 5; ++i) Tick();
  ASSERT_EQ(m_Drops.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(m_Drops[i].x, -60.0f + 30.0f * static_cast<float>(i));
    if (i > 0) {
      EXPECT_NEAR(m_Drops[i].fTime - m_Drops[i - 1].fTime, kStep, 1e-5f);
    }
  }
  ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 200));
  EXPECT_EQ(DistinctStates(), (std::vector<int32_t>{1, 3, 5, 6}));
}

TEST_F(BombDropGadgetTest, WithoutAPlaneEveryBombFallsFromTheWorldTopAboveTheTargetOnePerTick) {
  std::string strKeys = kBombDropPlaneKeys;
  strKeys.replace(strKeys.find("DroppedByPlane = true"), 21, "DroppedByPlane = false");
  Start(strKeys);
  ChooseTarget(-300.0f, 50.0f);
  EXPECT_EQ(m_pGadget->GetState(), BombDropGadget::kState_Dropping);
  for (int i = 0; i < 6; ++i) Tick();
  ASSERT_EQ(m_Drops.size(), 5u);
  const float fTop = DestructibleEntity::GetWorldBounds().top;
  for (const auto& drop : m_Drops) {
    EXPECT_FLOAT_EQ(drop.x, -300.0f);
    EXPECT_FLOAT_EQ(drop.y, fTop);
  }
  ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 200));
  EXPECT_EQ(m_Watcher.m_Completed, 1);
}

TEST_F(BombDropGadgetTest, EachBombTakesItsNamedKindAndACountAboveTwentyIsClampedBeforeTheKindsAreRead) {
  struct Case {
    const char* pszExtra;
    uint32_t uCount;
    std::vector<int32_t> kinds;  // the first entries of the table
    bool bReport;
  };
  const std::vector<Case> cases = {
      {"", 5, {0, 0, 0, 0, 0}, false},
      {"Payloads = { Payload1 = kPayload_Grenade; Payload2 = kPayload_Bazooka; Payload3 = kPayload_Mine; "
       "Payload4 = kPayload_Grenade; Payload5 = kPayload_Bazooka; }",
       5,
       {PayloadEnum::kPayload_Grenade, PayloadEnum::kPayload_Bazooka, PayloadEnum::kPayload_Mine,
        PayloadEnum::kPayload_Grenade, PayloadEnum::kPayload_Bazooka},
       false},
      // A later name missing: that bomb keeps the equipment's kind.
      {"Payloads = { Payload1 = kPayload_Grenade; Payload3 = kPayload_Mine; }",
       5,
       {PayloadEnum::kPayload_Grenade, 0, PayloadEnum::kPayload_Mine, 0, 0},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszExtra);
    TearDown();
    GadgetManFixture::SetUp();
    m_Asserts.Clear();
    Start(std::string(kBombDropPlaneKeys) + c.pszExtra);
    const auto& d = m_pGadget->GetBombData();
    EXPECT_EQ(d.m_NumBombsPerDrop, c.uCount);
    for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(d.m_PayloadKinds[i], c.kinds[i]) << i;
    EXPECT_EQ(m_Asserts.HasExpression("ERROR: Bad tweak file! Missing payload.\n"), c.bReport);
  }
  // Twenty-five bombs: twenty, and the twenty-first name is never read.
  TearDown();
  GadgetManFixture::SetUp();
  std::string strKeys = kBombDropPlaneKeys;
  strKeys.replace(strKeys.find("NumBombsPerDrop = 5"), 19, "NumBombsPerDrop = 25");
  std::string strPayloads = "Payloads = {";
  for (int i = 1; i <= 25; ++i) strPayloads += " Payload" + std::to_string(i) + " = kPayload_Grenade;";
  Start(strKeys + strPayloads + " }");
  EXPECT_EQ(m_pGadget->GetBombData().m_NumBombsPerDrop, 20u);
  for (int32_t k : m_pGadget->GetBombData().m_PayloadKinds) EXPECT_EQ(k, PayloadEnum::kPayload_Grenade);
}

TEST_F(BombDropGadgetTest, ACancelWhileTargetingDeselectsAndCancellingTheHelpersPassesThroughLeavingAndReset) {
  Start(kBombDropPlaneKeys);
  Tick();
  Tick();
  m_pHelper->SetInputValue(TargetHelper::kInput_Cancel, 1.0f);
  Tick();
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), BombDropGadget::kState_Done);
  EXPECT_FALSE(m_pGadget->IsSelected());
  EXPECT_EQ(m_Watcher.m_Completed, 0);
  // Selected again, its helpers are dropped while it targets: the strike
  // leaves through states 4 and 5 and, with its deployment still unused,
  // targets again after the reset delay.
  m_pGadget->Select(&m_Params);
  Tick();
  Tick();
  m_pGadget->CancelHelpers();
  EXPECT_EQ(m_pGadget->GetState(), BombDropGadget::kState_PlaneLeaving);
  m_States.clear();
  const float fFrom = m_Params.m_Time;
  ASSERT_TRUE(RunUntil(BombDropGadget::kState_StartTargeting, 120));
  EXPECT_EQ(DistinctStates(), (std::vector<int32_t>{5, 0}));
  EXPECT_NEAR(m_Params.m_Time - fFrom, 1.0f, 2.5f * kStep);
  EXPECT_EQ(m_Watcher.m_Completed, 0);
}

std::vector<std::string>& FlowLines() {
  static std::vector<std::string> lines;
  return lines;
}
void FlowLineSink(const char* pszLine) { FlowLines().emplace_back(pszLine); }

// Every equipment the gadget manager gives this gadget (gadget kind 3 in the
// equipment table) carries in its data every key the strike reads, and its
// strike, in the match and in an AI simulation, hands over as many bombs as
// its data asks, each of a real payload kind, and completes.
TEST_F(BombDropGadgetTest, EveryBombDropEquipmentsDataHasTheKeysItsStrikeReadsAndItsStrikeReleasesItsBombs) {
  equiptest::MountScripts();
  struct Loaded {
    Loaded() { EquipData::Load(); }
    ~Loaded() { EquipData::Unload(); }
  } loaded;
  std::vector<int32_t> strikes;
  for (int32_t i = 0; i < EquipEnum::kEquip_Max; ++i)
    if (EquipEnum::GetGadgetType(i) == GadgetMan::kGadget_BombDrop) strikes.push_back(i);
  ASSERT_GE(strikes.size(), 11u);
  for (const int32_t iEquip : strikes) {
    const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
    ASSERT_NE(pDatum, nullptr);
    const std::vector<std::string> missing = BombDropGadget::FindMissingKeys(pDatum);
    EXPECT_EQ(missing, std::vector<std::string>{}) << EquipEnum::GetEquipName(iEquip);
    if (!missing.empty()) continue;
    uint32_t uBombs = 0;
    ASSERT_EQ(QebScript::ToNumber(pDatum, "Gadget.NumBombsPerDrop", uBombs), S_OK) << EquipEnum::GetEquipName(iEquip);
    for (const bool bSimulation : {false, true}) {
      SCOPED_TRACE(std::string(EquipEnum::GetEquipName(iEquip)) + (bSimulation ? " simulated" : " in the match"));
      TearDown();
      m_States.clear();
      m_iTick = 1;
      m_Watcher = BombDropWatcher();
      GadgetManFixture::SetUp();
      m_Asserts.Clear();
      StartWith(iEquip, pDatum, 1, bSimulation);
      // No key the set-up reads was missing.
      EXPECT_FALSE(m_Asserts.HasExpression("XSUCCEEDED")) << m_Asserts.Count();
      EXPECT_FALSE(m_Asserts.HasExpression("Missing payload"));
      ChooseTarget(200.0f, -100.0f);
      ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 3000));
      EXPECT_EQ(m_Watcher.m_Completed, 1);
      ASSERT_GT(uBombs, 0u);
      ASSERT_EQ(m_Drops.size(), uBombs);
      for (const Drop& drop : m_Drops) {
        EXPECT_GT(drop.iKind, PayloadEnum::kPayload_None);
        EXPECT_LT(drop.iKind, PayloadEnum::kPayload_Max);
        // Released above the target's height, falling.
        EXPECT_GT(drop.y, -100.0f);
        EXPECT_LE(drop.vy, 0.0f);
      }
      EXPECT_FALSE(m_Asserts.HasExpression("no payload"));
    }
  }
}

// Data without a key the strike reads is told by name in the match's log
// when the strike is set up (a missing block, a missing key, a plane run
// without its plane's keys); the simulation's copy stays quiet.
TEST_F(BombDropGadgetTest, DataLackingAKeyTheStrikeReadsIsReportedByNameAtSetUp) {
  struct Case {
    const char* pszWhat;
    std::string strKeys;
    bool bSimulation;
    const char* pszMissing;  // null: nothing is reported
  };
  auto without = [](std::string s, const std::string& strKey) {
    const size_t uAt = s.find(strKey);
    const size_t uEnd = s.find(';', uAt);
    s.erase(uAt, uEnd + 1 - uAt);
    return s;
  };
  const Case kCases[] = {
      {"whole", kBombDropPlaneKeys, false, nullptr},
      {"no bomb count", without(kBombDropPlaneKeys, "NumBombsPerDrop"), false, "lacks NumBombsPerDrop"},
      {"a plane without its speed or mesh",
       without(without(kBombDropPlaneKeys, "PlaneXMovement"), "PlaneMeshName"), false,
       "lacks PlaneXMovement, PlaneMeshName"},
      {"no plane flag", without(kBombDropPlaneKeys, "DroppedByPlane"), false, "lacks DroppedByPlane"},
      {"nothing of a strike", "TargetHelper = { RequiresStrikeDirection = true; }", false, "lacks DroppedByPlane, NumBombsPerDrop"},
      {"no bomb count, simulated", without(kBombDropPlaneKeys, "NumBombsPerDrop"), true, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    TearDown();
    GadgetManFixture::SetUp();
    FlowLines().clear();
    const MatchFlowLogSink pOld = SetMatchFlowLogSink(&FlowLineSink);
    Start(c.strKeys, 1, c.bSimulation);
    SetMatchFlowLogSink(pOld);
    std::vector<std::string> errors;
    for (const std::string& strLine : FlowLines())
      if (strLine.find("ERROR") != std::string::npos) errors.push_back(strLine);
    if (c.pszMissing == nullptr) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("BombDropGadget: ERROR: the Gadget data of AirStrike lacks ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.pszMissing), std::string::npos) << errors[0];
  }
  // A plane-less strike needs none of the plane's keys.
  std::string strNoPlane = kBombDropPlaneKeys;
  strNoPlane.replace(strNoPlane.find("DroppedByPlane = true"), 21, "DroppedByPlane = false");
  const QebPtr<QebScript::Datum> pNoPlane = gadgettest::ParseEquip(without(strNoPlane, "PlaneMeshName"));
  EXPECT_EQ(BombDropGadget::FindMissingKeys(pNoPlane.Get()), std::vector<std::string>{});
  // The submarine always needs them, and its height.
  EXPECT_EQ(BombDropGadget::FindMissingKeys(pNoPlane.Get(), true),
            (std::vector<std::string>{"PlaneMeshName", "SubOffsetOffLandscape"}));
}

TEST_F(BombDropGadgetTest, ABadStrikeBlockIsRefusedWhole) {
  Start(kBombDropPlaneKeys);
  ChooseTarget(10.0f, 10.0f);
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 7},
                                  {0, -1},
                                  {4, 2},
                                  {8, 99},
                                  {28, 9999},
                                  {36, 21},
                                  {48, 82},
                                  {48 + 19 * 4, -1},
                                  {128, 3},
                                  {132, 0x7F800000}},
                                 [&] { Tick(); });
}

// The submarine's strike: its keys are the plane's (its plane flag is not
// read), a height above the world bottom and the fuse times.
std::string SubmarineKeys(bool bAuto = true) {
  std::string strKeys = std::string(kBombDropPlaneKeys) +
                        " SubOffsetOffLandscape = 50.0; FuseTimeHelper = { t0 = 1.0; t1 = 2.0; t2 = 3.0; }";
  strKeys.replace(strKeys.find("DroppedByPlane = true"), 21, "DroppedByPlane = false");
  if (!bAuto) strKeys.replace(strKeys.find("AutoBombDrop = true"), 19, "AutoBombDrop = false");
  return strKeys;
}

// It surfaces beyond the world's side above its bottom, waits its fly time,
// then lets all five bombs go on consecutive ticks from 10000 units above
// the world's top, each with the fuse the player stepped to while aiming.
TEST_F(BombDropGadgetTest, TheSubmarineWaitsItsFlyTimeThenReleasesFromFarAboveWithTheFuseSetWhileAiming) {
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  for (int32_t iDir : {1, 0}) {
    SCOPED_TRACE(iDir);
    TearDown();
    m_States.clear();
    m_iTick = 1;
    m_Watcher = BombDropWatcher();
    GadgetManFixture::SetUp();
    Start(SubmarineKeys(), iDir, false, true);
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&DelayedBombDropGadget::c_class));
    EXPECT_EQ(m_pGadget->GetBombData().m_DroppedByPlane, 1);
    FuseTimeHelper* pFuse = m_pMan->GetFuseTimeHelper();
    ASSERT_EQ(pFuse->GetFuseCount(), 3u);
    const uint32_t uFuseBefore = pFuse->GetFuseIndex();
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BombDropGadget::kState_Targeting);
    // The fuse key while aiming steps the fuse.
    gadgettest::Send(GadgetInputEvents::kPositive, "FuseNext", 1.0f);
    gadgettest::Send(GadgetInputEvents::kLeftPositive, "FuseNext", 0.0f);
    Tick();
    EXPECT_EQ(pFuse->GetFuseIndex(), (uFuseBefore + 1) % 3);
    m_pHelper->SetTargetPosition(200.0f, -100.0f);
    m_pHelper->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    Tick();
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), BombDropGadget::kState_PlaneArriving);
    const BaseMesh* pSub = m_pGadget->GetPlaneMesh();
    ASSERT_NE(pSub, nullptr);
    const float fWidth = world.right - world.left;
    EXPECT_FLOAT_EQ(pSub->GetLogicalData().m_Position[0], iDir == 1 ? -(fWidth + 300.0f) : fWidth + 300.0f);
    EXPECT_FLOAT_EQ(pSub->GetLogicalData().m_Position[1], world.bottom + 50.0f);
    const auto& d = m_pGadget->GetBombData();
    EXPECT_FLOAT_EQ(d.m_ReleaseX, iDir == 1 ? 200.0f - 60.0f : 200.0f + 60.0f);
    EXPECT_FLOAT_EQ(d.m_ReleaseY, world.top + 10000.0f);
    const float fArrived = m_Params.m_Time + kStep;
    ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 2000));
    ASSERT_EQ(m_Drops.size(), 5u);
    EXPECT_GE(m_Drops[0].fTime + 1e-4f, fArrived + 2.0f);
    EXPECT_LT(m_Drops[0].fTime, fArrived + 2.0f + 2.0f * kStep);
    for (size_t i = 0; i < 5; ++i) {
      const float fGap = 30.0f * static_cast<float>(i);
      EXPECT_FLOAT_EQ(m_Drops[i].x, iDir == 1 ? 140.0f + fGap : 260.0f - fGap) << i;
      EXPECT_FLOAT_EQ(m_Drops[i].y, world.top + 10000.0f);
      EXPECT_FLOAT_EQ(m_Drops[i].fFuse, pFuse->GetFuseTime()) << i;
      // The submarine stays where it surfaced.
      EXPECT_FLOAT_EQ(m_Drops[i].fPlaneX, iDir == 1 ? -(fWidth + 300.0f) : fWidth + 300.0f);
      if (i > 0) {
        EXPECT_NEAR(m_Drops[i].fTime - m_Drops[i - 1].fTime, kStep, 1e-4f) << i;
      }
    }
    EXPECT_EQ(DistinctStates(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m_Watcher.m_Completed, 1);
  }
  // The air strike's bombs keep the payload's own fuse.
  TearDown();
  GadgetManFixture::SetUp();
  Start(kBombDropPlaneKeys, 1, true);
  ChooseTarget(0.0f, 0.0f);
  for (int i = 0; i < 5; ++i) Tick();
  ASSERT_FALSE(m_Drops.empty());
  EXPECT_EQ(m_Drops[0].fFuse, -1.0f);
}

// At most five bombs: a larger count is clamped with a report before the
// kinds are read. Without automatic release the submarine lets nothing go
// and waits to be cancelled. Its block is refused whole when it holds a
// strike without the flag, more than five bombs or a sixth kind.
TEST_F(BombDropGadgetTest, TheSubmarineTakesAtMostFiveBombsAndARestoredBlockMustKeepToThem) {
  std::string strKeys = SubmarineKeys();
  strKeys.replace(strKeys.find("NumBombsPerDrop = 5"), 19, "NumBombsPerDrop = 9");
  std::string strPayloads = " Payloads = {";
  for (int i = 1; i <= 9; ++i) strPayloads += " Payload" + std::to_string(i) + " = kPayload_Grenade;";
  m_Asserts.Clear();
  Start(strKeys + strPayloads + " }", 1, false, true);
  EXPECT_TRUE(m_Asserts.HasExpression("m_Ld.m_uNumBombsPerDrop <= 5"));
  const auto& d = m_pGadget->GetBombData();
  EXPECT_EQ(d.m_NumBombsPerDrop, 5u);
  for (uint32_t i = 0; i < BombDropGadget::kMaxBombs; ++i)
    EXPECT_EQ(d.m_PayloadKinds[i], i < 5 ? PayloadEnum::kPayload_Grenade : 0) << i;

  TearDown();
  GadgetManFixture::SetUp();
  Start(SubmarineKeys(false), 1, false, true);
  ChooseTarget(0.0f, 0.0f);
  for (int i = 0; i < 400; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetState(), BombDropGadget::kState_Dropping);
  EXPECT_TRUE(m_Drops.empty());
  // Cancelled, it ends through leaving and reset (its one strike used).
  m_pGadget->CancelHelpers();
  ASSERT_TRUE(RunUntil(BombDropGadget::kState_Done, 200));
  EXPECT_EQ(m_Watcher.m_Completed, 1);

  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{4, 0},
                                  {36, 6},
                                  {48 + 5 * 4, PayloadEnum::kPayload_Grenade},
                                  {BombDropGadget::kOwnDataSize, -2}},
                                 [&] { Tick(); });
}

}  // namespace
