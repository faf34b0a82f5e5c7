// The laser strike: the beam's direction and top point, the phases from the
// satellite's arrival to its leaving, the one moment the beam does damage,
// the shadow that spares an entity wholly behind another, one hit per
// collision id, the aborts, and a bad block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/render/PostProcessor.h"
#include "game/gadgets/TargetHelper.h"
#include "qeb/xinput/QebRumbleOutput.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/game/effects/ProgramSceneScript.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

class LaserStrikeWatcher : public GadgetWatcher {
 public:
  void OnDeployed() override { ++m_Deployed; }
  void OnCompleted() override { ++m_Completed; }
  int m_Deployed = 0;
  int m_Completed = 0;
};

const char* const kLaserKeys =
    "ObjectDamage = 30; FireAngle = 0.0; StrikeTop = 500.0; LaserWidth = 200.0; LaserLength = 1000.0; "
    "InAnim = \"In\"; IdleAnim = \"Idle\"; ChargeAnim = \"Charge\"; FireAnim = \"Fire\"; LeaveAnim = \"Leave\"; "
    "InSound = \"\"; IdleSound = \"\"; MoveSound = \"\"; FireSound = \"\"; LeaveSound = \"\"; Interest = \"High\"; "
    "SatelliteMeshName = \"Satellite\"; BeamMeshName = \"Beam\"; "
    "Rumble_Small = 90; Rumble_Large = 200; RumbleDropoffStart = 800.0; RumbleDropoffEnd = 2500.0;";

class LaserStrikeGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void TearDown() override {
    if (m_pGadget && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pGadget = nullptr;
    GadgetManFixture::TearDown();
    m_pWorld.reset();
  }
  void Start() {
    m_pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    m_pDatum = gadgettest::ParseEquip(kLaserKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<LaserStrikeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_LaserStrike));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&LaserStrikeGadget::c_class));
    m_Params = gadgettest::StandingParams();
    m_Params.m_PosX = 0.0f;
    m_pGadget->SetUp(EquipEnum::kEquip_VEVEvivud, m_pDatum.Get());
    m_pGadget->SetWatcher(&m_Watcher);
    m_pGadget->Select(&m_Params);
  }
  // An entity in play at a world point.
  physics_world_test::WorldTestEntity* Put(int32_t iType, float x, float y) {
    physics_world_test::WorldTestEntity* p = m_pWorld->Add(iType, CollisionMask_SmallBox, x, -y);
    p->AddToPlay();
    p->SetCollisionActive(true);
    return p;
  }
  void Tick() {
    m_Params.m_Time = static_cast<float>(m_iTick++) * kStep;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    m_pGadget->LogicUpdate(m_Params.m_Time);
    gadgettest::Send(GadgetInputEvents::kClear, nullptr, 0.0f);
  }
  void AimAt(float x, float y) {
    Tick();  // the helper starts
    ASSERT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Targeting);
    Tick();  // its first frame
    m_pMan->GetTargetHelper()->SetTargetPosition(x, y);
    Tick();
  }
  void Select() {
    m_pMan->GetTargetHelper()->SetInputValue(TargetHelper::kInput_Select, 1.0f);
    Tick();
    Tick();
  }

  std::unique_ptr<physics_world_test::PhysicsWorld> m_pWorld;
  LaserStrikeGadget* m_pGadget = nullptr;
  QebPtr<QebScript::Datum> m_pDatum;
  LaserStrikeWatcher m_Watcher;
  GadgetParams m_Params;
  int32_t m_iTick = 1;
};

TEST(LaserStrikeGeometryTest, TheBeamTiltsWithTheStrikeDirectionAndItsTopIsFoundInClosedForm) {
  struct Case {
    int32_t iDir;
    float fX, fY;
  };
  const float s = std::sin(30.0f * 3.1415927f / 180.0f), c = std::cos(30.0f * 3.1415927f / 180.0f);
  for (const Case& k : {Case{1, s, -c}, Case{0, -s, -c}, Case{2, 0.0f, -1.0f}, Case{7, 0.0f, -1.0f}}) {
    float a = 0.0f, x = 0.0f, y = 0.0f;
    LaserStrikeGadget::BeamDirection(30.0f, k.iDir, a, x, y);
    EXPECT_NEAR(x, k.fX, 1e-5f) << k.iDir;
    EXPECT_NEAR(y, k.fY, 1e-5f) << k.iDir;
  }
  // The closed form lands where one-unit steps back along the beam land.
  for (float fAngle : {0.0f, 10.0f, 45.0f, 80.0f}) {
    float a = 0.0f, dx = 0.0f, dy = 0.0f;
    LaserStrikeGadget::BeamDirection(fAngle, 1, a, dx, dy);
    float sx = 37.0f, sy = -260.5f;
    for (int i = 0; i < 1000000 && sy < 500.0f; ++i) {
      sx -= dx;
      sy -= dy;
    }
    float tx = 0.0f, ty = 0.0f;
    ASSERT_TRUE(LaserStrikeGadget::FindTopPoint(37.0f, -260.5f, dx, dy, 500.0f, tx, ty));
    EXPECT_NEAR(tx, sx, 1e-4f * std::fabs(sx) + 0.05f) << fAngle;
    EXPECT_NEAR(ty, sy, 0.05f) << fAngle;
    EXPECT_GE(ty, 500.0f);
  }
  // A beam that never climbs is refused, and a target above the top stays.
  float tx = 0.0f, ty = 0.0f;
  EXPECT_FALSE(LaserStrikeGadget::FindTopPoint(5.0f, 0.0f, 1.0f, 0.0f, 500.0f, tx, ty));
  EXPECT_TRUE(LaserStrikeGadget::FindTopPoint(5.0f, 600.0f, 0.0f, -1.0f, 500.0f, tx, ty));
  EXPECT_FLOAT_EQ(ty, 600.0f);
}

TEST_F(LaserStrikeGadgetTest, TheBeamDamagesOnceAtTheEndOfTheFireAndSparesAnEntityWhollyInAnothersShadow) {
  Start();
  physics_world_test::WorldTestEntity* pFront = Put(TaskType_Zarn, 0.0f, 0.0f);
  // The front's shadow starts a quarter of its reach wide at the front and
  // widens along the beam: 400 units on it covers a box of the same size.
  physics_world_test::WorldTestEntity* pBehind = Put(TaskType_Crate, 0.0f, -400.0f);
  const CollisionMask* pMask = pFront->GetCollisionMask();
  ASSERT_NE(pMask, nullptr);
  const float fReach = 2.0f * static_cast<float>(pMask->GetHeight());
  const float fHalfWidthThere = fReach / 4.0f + (fReach - fReach / 4.0f) * 400.0f / 1000.0f;
  ASSERT_GT(fHalfWidthThere, static_cast<float>(pMask->GetWidth()) / 2.0f + 1.0f);
  // Partly covered: astride the shadow's edge, still in the beam.
  physics_world_test::WorldTestEntity* pPartly = Put(TaskType_OilDrum, fHalfWidthThere, -400.0f);
  physics_world_test::WorldTestEntity* pOutside = Put(TaskType_Zarn, 300.0f, 0.0f);
  AimAt(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(m_pGadget->GetTopX(), 0.0f);
  EXPECT_GE(m_pGadget->GetTopY(), 500.0f);
  Select();
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  // Nothing is hurt before the fire phase has ended.
  EXPECT_EQ(pFront->GetTotalPendingDamage(), 0);
  for (int i = 0; i < 10 && m_pGadget->GetState() != LaserStrikeGadget::kState_Done; ++i) {
    if (m_pGadget->GetState() < LaserStrikeGadget::kState_Leaving) {
      EXPECT_EQ(pFront->GetTotalPendingDamage(), 0);
    }
    Tick();
  }
  EXPECT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Done);
  EXPECT_EQ(pFront->GetTotalPendingDamage(), 30);
  EXPECT_EQ(pBehind->GetTotalPendingDamage(), 0);
  EXPECT_EQ(pPartly->GetTotalPendingDamage(), 30);
  EXPECT_EQ(pOutside->GetTotalPendingDamage(), 0);
  EXPECT_EQ(m_pGadget->GetLaserData().m_HitCount, 3u);
  EXPECT_EQ(m_Watcher.m_Completed, 1);
  // The occluders of the cut: one per hit entity.
  EXPECT_EQ(m_pGadget->GetDamageRecord().count, 3u);
}

// The level's triggers see the beam when it cuts: one cone of the
// explosion kind from the top point along the beam, posted with the cut. A
// trigger under the beam fires at the next update of the runtime graph;
// one beside it and one above the satellite do not.
TEST_F(LaserStrikeGadgetTest, TheBeamsCutReachesTheLevelsTriggersInsideItsConeAndNoOthers) {
  WS_System::DestroyInstance();
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WS_RunTimeSceneGraph* pGraph = pWorld->GetRunTimeSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  WS_SceneGraph level;
  level.Initialise();
  struct Placed {
    const char* pszName;
    float x, y;
    bool bFires;
  };
  const Placed kTriggers[] = {
      {"under", 0.0f, -200.0f, true}, {"beside", 400.0f, -200.0f, false}, {"above", 0.0f, 900.0f, false}};
  for (const Placed& t : kTriggers) {
    auto* pNode = static_cast<WS_RSGNodeTrigger*>(level.CreateNode(WS_TYPE_NODE_TRIGGER, XID(), XID(), true, true));
    ASSERT_NE(pNode, nullptr);
    pNode->SetPosition2D(t.x, t.y);
    pNode->SetActive(true);
    RT_Message message;
    message.SetName(t.pszName);
    message.m_BoundingBox = {-20.0f, 20.0f, 20.0f, -20.0f};
    message.m_eEntityType = 2;  // explosions only
    pNode->AddRTMessage(message);
  }
  const uint32_t uFlags = 0;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  pGraph->BuildFromSceneGraph(&level);
  ASSERT_EQ(pGraph->GetTriggerNodes().GetCount(), 3u);
  struct Heard : WS_TriggeredDelegate {
    std::vector<std::string> names;
    void OnTriggered(const RT_Message& message) override { names.push_back(message.m_Name); }
  } heard;
  for (uint32_t i = 0; i < 3; ++i) pGraph->GetTriggerNodes()[i]->AddDelegate(&heard);

  Start();
  AimAt(0.0f, 0.0f);
  Select();
  for (int i = 0; i < 10 && m_pGadget->GetState() < LaserStrikeGadget::kState_Leaving; ++i) {
    EXPECT_EQ(pGraph->GetProbeCount(), 0u) << "nothing before the beam cuts";
    Tick();
  }
  ASSERT_EQ(pGraph->GetProbeCount(), 1u);
  const WS_TriggerProbe& probe = pGraph->GetProbe(0);
  EXPECT_EQ(probe.shape, WS_PROBE_CONE);
  EXPECT_EQ(probe.entityType, WS_ENTITY_EXPLOSION);
  EXPECT_FLOAT_EQ(probe.x, m_pGadget->GetTopX());
  EXPECT_FLOAT_EQ(probe.y, -m_pGadget->GetTopY());
  EXPECT_FLOAT_EQ(probe.dirY, -1.0f);
  EXPECT_FLOAT_EQ(probe.angle, m_pGadget->GetLaserData().m_HalfAngle);
  const uint32_t uMask = 0;
  EXPECT_TRUE(pGraph->Update(&uMask, XMatrix4f::c_Identity, 0.0f));
  EXPECT_EQ(heard.names, std::vector<std::string>{"under"});
  m_pGadget->Deselect(&m_Params);
  m_pGadget = nullptr;
  WS_System::DestroyInstance();
}

// A creature the beam burns strikes its hit pose (the gadget pose it holds
// through a looping action) as the damage is dealt, not before.
TEST_F(LaserStrikeGadgetTest, ACreatureTheBeamBurnsStrikesItsHitPoseAsItIsHurt) {
  Start();
  QebPtr<Zarn> pZarn = new Zarn;
  pZarn->Initialize();
  pZarn->SetUp(3, 1, 0, -20.0f, 0.0f);
  pZarn->SetLegacyPositionXY(-20.0f, 0.0f);
  pZarn->SaveLastMotion();
  pZarn->AddToPlay();
  pZarn->SetCollisionActive(true);
  ASSERT_NE(pZarn->GetPoser(), nullptr);
  const ZarnPoser::Data& pose = pZarn->GetPoser()->GetData();
  AimAt(0.0f, 0.0f);
  Select();
  for (int i = 0; i < 10 && m_pGadget->GetState() != LaserStrikeGadget::kState_Done; ++i) {
    if (m_pGadget->GetState() < LaserStrikeGadget::kState_Leaving) {
      EXPECT_NE(pose.m_GadgetPhase, ZarnPoser::kLoop);
    }
    Tick();
  }
  ASSERT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Done);
  EXPECT_EQ(m_pGadget->GetLaserData().m_HitCount, 1u);
  EXPECT_GT(pZarn->GetTotalPendingDamage(), 0);
  EXPECT_EQ(pose.m_GadgetPhase, ZarnPoser::kLoop);
  m_pGadget->Deselect(&m_Params);
  pZarn->OnRemoved();
}

// The pads rumble from the top point from the moment the strike fires until
// the beam leaves, or until the strike is called off before it fires.
TEST_F(LaserStrikeGadgetTest, ThePadsRumbleFromTheTopPointWhileTheStrikeFiresAndStopWhenItLeavesOrEnds) {
  QebRumbleOutput& out = QebRumbleOutput::Instance();
  for (const bool bTurnEnds : {false, true}) {
    out.Reset();
    QebPtr<PadInteractionMan> pPad(new PadInteractionMan);
    Start();
    AimAt(0.0f, 0.0f);
    EXPECT_EQ(m_pGadget->GetRumbleHandle(), -1) << bTurnEnds;  // not while targeting
    Select();
    ASSERT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Charging) << bTurnEnds;
    ASSERT_NE(m_pGadget->GetRumbleHandle(), -1) << bTurnEnds;
    EXPECT_EQ(out.GetRunningCount(), 1u) << bTurnEnds;
    // Felt in full at the top point, faded 1000 units beside it.
    out.SetListener(m_pGadget->GetTopX(), m_pGadget->GetTopY());
    EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{90, 200})) << bTurnEnds;
    out.SetListener(m_pGadget->GetTopX() + 1000.0f, m_pGadget->GetTopY());
    EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{79, 176})) << bTurnEnds;
    if (bTurnEnds) {
      m_pGadget->OnTurnEnding();
    } else {
      for (int i = 0; i < 10 && m_pGadget->GetState() < LaserStrikeGadget::kState_Leaving; ++i) {
        EXPECT_NE(m_pGadget->GetRumbleHandle(), -1);
        Tick();
      }
      ASSERT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Leaving);
    }
    EXPECT_EQ(m_pGadget->GetRumbleHandle(), -1) << bTurnEnds;
    EXPECT_EQ(out.GetRunningCount(), 0u) << bTurnEnds;
    m_pGadget->Deselect(&m_Params);
    pPad = nullptr;
    m_pWorld.reset();
    m_iTick = 1;
  }
  out.Reset();
}

// The beam's look: each frame it shows, the shadow quad of every entity in
// it is a flat quad through the quad's four corners on the occluder pass's
// layer; without a render manager (headless) nothing is drawn, and nothing
// once the beam has gone.
TEST_F(LaserStrikeGadgetTest, TheShadowQuadsOfTheEntitiesInTheBeamAreDrawnOnTheOccluderLayerWhileItShows) {
  Start();
  Put(TaskType_Zarn, 0.0f, 0.0f);
  Put(TaskType_Crate, 0.0f, -300.0f);
  Put(TaskType_Zarn, 900.0f, 0.0f);  // outside the beam
  AimAt(0.0f, 0.0f);
  ASSERT_EQ(m_pGadget->GetBeamShadowCount(), 2u);
  EXPECT_EQ(m_pGadget->RenderShadows(), 0u);  // headless
  effectstest::ProgramSceneScript script;
  const SceneLayer* pLayer = script.Layer(LaserStrikeGadget::kOccluderLayer, true);
  ASSERT_NE(pLayer, nullptr);
  EXPECT_EQ(m_pGadget->RenderShadows(), 2u);
  const auto records = script.Records(pLayer);
  constexpr uint32_t kStrips = LaserStrikeGadget::kShadowStrips;
  ASSERT_EQ(records.size(), 2u * kStrips);
  for (uint32_t i = 0; i < 2; ++i) {
    const LaserStrikeGadget::ShadowQuad& quad = m_pGadget->GetBeamShadow(i);
    // Each shadow is its strips, placed by their matrices: the first
    // strip starts on the shadow's near edge, the last ends on its far
    // edge, and the texture runs along the length.
    for (uint32_t k = 0; k < kStrips; ++k) {
      const XPrimitive& strip = records[i * kStrips + k];
      EXPECT_EQ(strip.uKind, 2u);
      EXPECT_EQ(strip.m_TexID[0], 0u);
      EXPECT_EQ(strip.uFlags, XPrimitive::kFlagMatrix);
      EXPECT_FLOAT_EQ(strip.afTexCoords[0], static_cast<float>(k) / kStrips);
      EXPECT_FLOAT_EQ(strip.afTexCoords[2], static_cast<float>(k + 1) / kStrips);
    }
    float afX[4], afY[4];
    XPrimitiveSystem::QuadCorners(records[i * kStrips], afX, afY);
    EXPECT_NEAR((afX[0] + afX[3]) * 0.5f, (quad.m_Corners[0][0] + quad.m_Corners[3][0]) * 0.5f, 1e-2f) << i;
    EXPECT_NEAR((afY[0] + afY[3]) * 0.5f, (quad.m_Corners[0][1] + quad.m_Corners[3][1]) * 0.5f, 1e-2f) << i;
    XPrimitiveSystem::QuadCorners(records[i * kStrips + kStrips - 1], afX, afY);
    EXPECT_NEAR(afX[1], quad.m_Corners[1][0], 1e-2f) << i;
    EXPECT_NEAR(afY[1], quad.m_Corners[1][1], 1e-2f) << i;
    EXPECT_NEAR(afX[2], quad.m_Corners[2][0], 1e-2f) << i;
    EXPECT_NEAR(afY[2], quad.m_Corners[2][1], 1e-2f) << i;
    // A shadow widens away from the top point: the far edge is wider.
    const float fNear = std::hypot(quad.m_Corners[0][0] - quad.m_Corners[3][0], quad.m_Corners[0][1] - quad.m_Corners[3][1]);
    const float fFar = std::hypot(quad.m_Corners[1][0] - quad.m_Corners[2][0], quad.m_Corners[1][1] - quad.m_Corners[2][1]);
    EXPECT_NEAR(fFar, 4.0f * fNear, 1e-3f * fFar) << i;
  }
  Select();
  for (int i = 0; i < 10 && m_pGadget->GetState() < LaserStrikeGadget::kState_Leaving; ++i) Tick();
  ASSERT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Leaving);
  script.Primitives().ResetLayers();
  EXPECT_EQ(m_pGadget->RenderShadows(), 0u);
  EXPECT_TRUE(script.Records(pLayer).empty());
}

TEST_F(LaserStrikeGadgetTest, TheOccluderPassDrawsFromSelectToDeselectThroughItsOwnCameraAndComesBackWithARestore) {
  effectstest::ProgramSceneScript script;
  const SceneLayer* pLayer = script.Layer(LaserStrikeGadget::kOccluderLayer, true);
  ASSERT_NE(pLayer, nullptr);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  SceneScript* pScript = pRenderManager->GetSceneScript();
  // The program's script has the pass off until a strike is selected.
  EXPECT_FALSE(LaserStrikeGadget::IsOccluderPassEnabled());
  Start();
  EXPECT_TRUE(LaserStrikeGadget::IsOccluderPassEnabled());
  Put(TaskType_Zarn, 0.0f, 0.0f);
  AimAt(0.0f, 0.0f);
  ASSERT_EQ(m_pGadget->GetBeamShadowCount(), 1u);
  EXPECT_EQ(m_pGadget->GetOccluderCamera(), nullptr);  // made with the first shadow frame
  EXPECT_EQ(m_pGadget->RenderShadows(), 1u);
  XCamera* pCamera = m_pGadget->GetOccluderCamera();
  ASSERT_NE(pCamera, nullptr);
  for (const char* pszName : {LaserStrikeGadget::kOccluderPass, LaserStrikeGadget::kOccluderLayer})
    EXPECT_EQ(pRenderManager->FindLayerCamera(pszName), static_cast<IXUnknown*>(pCamera)) << pszName;
  // Orthographic over the land the world system carves, centred on it.
  const XCameraFrustum& f = pCamera->GetFrustum();
  EXPECT_EQ(f.bOrthographic, 1u);
  EXPECT_EQ(f.fLeft, -WS_DestructionManager::kWorldHalfWidth);
  EXPECT_EQ(f.fRight, WS_DestructionManager::kWorldHalfWidth);
  EXPECT_EQ(f.fBottom, -WS_DestructionManager::kWorldHalfHeight);
  EXPECT_EQ(f.fTop, WS_DestructionManager::kWorldHalfHeight);
  // No drawing context here: the image is not asked for and the quad is flat.
  EXPECT_EQ(script.Records(pLayer).back().m_TexID[0], 0u);
  const char* const kPassOff = "ERROR: Scene pass disabled whilst trying to render to it!";
  // (The world's capture, made last, records the reports.)
  EXPECT_FALSE(m_pWorld->m_Asserts.HasExpression(kPassOff));
  EXPECT_FALSE(m_pWorld->m_Asserts.HasExpression("ERRROR: Scene pass or scene layer not initialised!"));
  // Something else switching the pass off while the beam shows is reported.
  pScript->SetPassEnabled(LaserStrikeGadget::kOccluderPass, false);
  Tick();
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression(kPassOff));
  pScript->SetPassEnabled(LaserStrikeGadget::kOccluderPass, true);
  // A snapshot taken while selected switches the pass back on after the
  // strike was put away; one taken after that switches it off again.
  std::vector<uint8_t> selected(m_pGadget->GetDataSize());
  m_pGadget->SaveData(selected.data());
  m_pGadget->Deselect(&m_Params);
  EXPECT_FALSE(LaserStrikeGadget::IsOccluderPassEnabled());
  EXPECT_EQ(m_pGadget->GetBeamShadowCount(), 0u);
  std::vector<uint8_t> deselected(m_pGadget->GetDataSize());
  m_pGadget->SaveData(deselected.data());
  const struct {
    const std::vector<uint8_t>* pBlock;
    bool bPassOn;
  } restores[] = {{&selected, true}, {&deselected, false}, {&selected, true}};
  for (const auto& r : restores) {
    m_pGadget->PreRestoreSnapshot();
    ASSERT_EQ(m_pGadget->RestoreData(r.pBlock->data()), r.pBlock->size());
    m_pGadget->PostRestoreSnapshot();
    EXPECT_EQ(m_pGadget->IsSelected(), r.bPassOn);
    EXPECT_EQ(LaserStrikeGadget::IsOccluderPassEnabled(), r.bPassOn);
  }
}

TEST_F(LaserStrikeGadgetTest, PuttingTheStrikeAwayForgetsTheCreaturesRememberedTarget) {
  QebPtr<UISettings> pSettings(new UISettings);
  ASSERT_EQ(UISettings::GetInstance(), pSettings.Get());
  Start();
  AimAt(120.0f, 40.0f);
  pSettings->SetTargetPosition(UISettings::Vector2{120.0f, 40.0f});
  ASSERT_TRUE(pSettings->IsTargetPositionSet());
  Tick();
  EXPECT_TRUE(pSettings->IsTargetPositionSet());  // kept while the strike is held
  m_pGadget->Deselect(&m_Params);
  EXPECT_FALSE(pSettings->IsTargetPositionSet());
}

TEST_F(LaserStrikeGadgetTest, ACancelWhileTargetingAbortsWithoutDamageOrCompletionAndABadBlockIsRefused) {
  Start();
  physics_world_test::WorldTestEntity* pFront = Put(TaskType_Zarn, 0.0f, 0.0f);
  AimAt(0.0f, 0.0f);
  const uint32_t kHits = offsetof(LaserStrikeGadget::LaserData, m_HitCount);
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{0, 6}, {0, -1}, {kHits, 65}, {84, 2}, {4, 0x7F800000}}, [&] { Tick(); });
  m_pMan->GetTargetHelper()->SetInputValue(TargetHelper::kInput_Cancel, 1.0f);
  Tick();
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), LaserStrikeGadget::kState_Done);
  EXPECT_EQ(pFront->GetTotalPendingDamage(), 0);
  EXPECT_EQ(m_Watcher.m_Completed, 0);
}

TEST_F(LaserStrikeGadgetTest, TheScreenEffectsPulseWhileIdlingAndPlayAsTheBeamChargesAndFires) {
  PostProcessor::DestroyInstance();
  const auto record = [](const char* pszName, const char* pszType) {
    return std::string(pszName) + " = { Type = \"" + pszType +
           "\"; Style = \"Flash\"; EffectIntensity = 1.0; InDuration = 0.5; OutDuration = 0.5; "
           "SustainDuration = 0.0; PlaysParallel = true; } ";
  };
  m_pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
  m_pDatum = gadgettest::ParseEquip(std::string(kLaserKeys) + " IdlePulseSpeed = 0.5; FirePulseSpeed = 0.25;",
                                    " PostProcess = { " + record("Idle1", "Vivid") + record("Charge1", "Invert") +
                                        record("Fire1", "Sepia") + "}");
  ASSERT_TRUE(m_pDatum);
  m_pGadget = static_cast<LaserStrikeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_LaserStrike));
  m_Params = gadgettest::StandingParams();
  m_Params.m_PosX = 0.0f;
  m_pGadget->SetUp(EquipEnum::kEquip_VEVEvivud, m_pDatum.Get());
  m_pGadget->Select(&m_Params);
  EXPECT_EQ(m_pGadget->GetScreenEffects(0)[0].m_Type, kPostEffect_Vivid);
  EXPECT_EQ(m_pGadget->GetScreenEffects(2)[0].m_Type, kPostEffect_Sepia);
  EXPECT_EQ(m_pGadget->GetScreenEffects(0)[1].m_Type, kPostEffect_None);
  AimAt(0.0f, 0.0f);
  PostProcessor* pPost = PostProcessor::PeekInstance();
  ASSERT_NE(pPost, nullptr);
  EXPECT_TRUE(pPost->GetVivid().GetActive());
  EXPECT_FALSE(pPost->GetInvert().GetActive());
  // Idling for a second: the idle list again every half second.
  const uint32_t uBefore = m_pGadget->GetScreenPulses();
  for (int i = 0; i < 60; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetScreenPulses() - uBefore, 2u);
  Select();
  EXPECT_TRUE(pPost->GetInvert().GetActive());
  for (int i = 0; i < 10 && m_pGadget->GetState() != LaserStrikeGadget::kState_Done; ++i) Tick();
  EXPECT_TRUE(pPost->GetSepia().GetActive());
  PostProcessor::DestroyInstance();
}

}  // namespace
