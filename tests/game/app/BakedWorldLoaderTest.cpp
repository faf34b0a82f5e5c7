// The first match's baked world, as the data folder holds it, loads into
// the world system and answers as its source text says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"
#include "game/app/BakedWorldLoader.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/app/FirstWorldTestSupport.h"

namespace {

TEST(BakedWorldLoaderTest, TheFirstWorldLoadsItsLandRockAndBuilding) {
  ASSERT_NE(std::getenv("QEB_SOURCE_DIR"), nullptr);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(apptest::LoadFirstWorld(bytes));
  WS_System* pWorld = WS_System::GetInstance();
  EXPECT_TRUE(pWorld->IsWorldReady());
  const WS_CollisionManager& collision = pWorld->GetCollisionManager();
  EXPECT_EQ(collision.IsPixelSolid(800, -200), 1u);
  EXPECT_EQ(collision.IsPixelSolid(800, -61), 1u);
  EXPECT_EQ(collision.IsPixelSolid(800, -60), 0u);
  EXPECT_EQ(collision.IsPixelSolid(199, -200), 0u);
  EXPECT_EQ(collision.IsPixelSolid(-800, -200), 0u);
  EXPECT_EQ(pWorld->QueryBakedState(800, -80, 1), 64u);
  EXPECT_EQ(pWorld->QueryBakedState(800, -200, 1), 0u);
  EXPECT_EQ(pWorld->QueryBakedState(330, -50, 2), 1u);
  EXPECT_EQ(pWorld->QueryBakedState(330, -150, 2), 0u);
  EXPECT_EQ(collision.GetSolidPixelCount(), 1200u * 200u + 120u * 40u + 60u * 60u);
  EXPECT_EQ(pWorld->GetBuildingManager().Add(0), 2);
  // No building prefab is in memory here (the game's resource list is not
  // read), so its one building is registered by the rectangle its cells
  // cover, and the creatures inside stay hidden until a blast opens it.
  const WS_DestructionManager& destruction = pWorld->GetDestructionManager();
  ASSERT_EQ(destruction.GetBuildingCount(), 1u);
  const WS_DMBuilding& building = destruction.GetBuilding(0);
  EXPECT_EQ(building.key, 1u);
  EXPECT_EQ(building.x0, 300.0f);
  EXPECT_EQ(building.y0, -40.0f);
  EXPECT_EQ(building.width, 60.0f);
  EXPECT_EQ(building.height, 60.0f);
  EXPECT_FALSE(destruction.IsBuildingDamagedAt(330.0f, -70.0f, 1));
  // The runtime scene graph: the island's trigger, the sign, the surf and
  // the chimney's smoke, all filed and registered with the event system
  // under their event ids.
  const WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph();
  ASSERT_EQ(pRuntime->GetTriggerNodes().GetCount(), 4u);
  WS_RSGNodeSound* pSurf = nullptr;
  WS_RSGNodeParticle* pSmoke = nullptr;
  for (uint32_t u = 0; u < pRuntime->GetTriggerNodes().GetCount(); ++u) {
    if (auto* pSound = dynamic_cast<WS_RSGNodeSound*>(pRuntime->GetTriggerNodes()[u])) pSurf = pSound;
    if (auto* pParticle = dynamic_cast<WS_RSGNodeParticle*>(pRuntime->GetTriggerNodes()[u]))
      pSmoke = pParticle;
  }
  ASSERT_NE(pSurf, nullptr);
  ASSERT_NE(pSmoke, nullptr);
  EXPECT_EQ(pSmoke->GetIdleParticleEvent().m_Filename, "Level_ChimneySmoke.txt");
  EXPECT_EQ(pSmoke->GetTier(), WS_TIER_MID);
  EXPECT_EQ(ES_System::GetInstance()->GetEntityManager().GetEntity(pSmoke->GetEventID()), pSmoke);
  EXPECT_EQ(pSurf->GetIdleSoundEvent().m_soundName, "Zarns/Ambience/Surf");
  EXPECT_EQ(ES_System::GetInstance()->GetEntityManager().GetEntity(pSurf->GetEventID()), pSurf);
  ASSERT_EQ(pRuntime->GetTextNodes().size(), 1u);
  EXPECT_EQ(pRuntime->GetTextNodes()[0]->GetText(), "Zarns Island");
  WS_RSGNodeTrigger* pIsland = pRuntime->GetTriggerNodes()[0];
  EXPECT_EQ(pIsland->GetRTMessageRef(0).m_uNameHash, WS_MessageHash("IslandEntered"));
  EXPECT_EQ(ES_System::GetInstance()->GetEntityManager().GetEntity(pIsland->GetEventID()), pIsland);
  // A creature stepping onto the island enters it at the next logic tick.
  struct EnterCounter : WS_TriggeredDelegate {
    uint32_t uEntered = 0;
    void OnTriggered(const RT_Message&) override { ++uEntered; }
  } counter;
  pIsland->AddDelegate(&counter);
  pWorld->GetRunTimeSceneGraph()->AddRectProbe(1, 700.0f, -80.0f, 50.0f, 50.0f);
  pWorld->UpdateRuntimeLogic();
  EXPECT_EQ(counter.uEntered, 1u);
  pIsland->RemoveDelegate(0);
  WS_System::DestroyInstance();
  ES_System::DestroyInstance();
}

// A world whose terrain cannot be placed fails its load and leaves no
// world; the next world loads as if the failed one had never been tried.
TEST(BakedWorldLoaderTest, AWorldLoadsAfterAnotherFailedOnItsTerrain) {
  ASSERT_NE(std::getenv("QEB_SOURCE_DIR"), nullptr);
  std::vector<uint8_t> good;
  ASSERT_TRUE(apptest::LoadFirstWorld(good));
  // The same world with its first layer record naming no layer.
  std::vector<uint8_t> bad = good;
  uint32_t uTerrain = 0;
  {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bad.data(), static_cast<uint32_t>(bad.size()));
    BakedFile file;
    ASSERT_TRUE(file.OpenStream(pStream, BakedFile::kMode_Read));
    uTerrain = file.GetChunkOffset(1);
    pStream->Release();
  }
  // Version, record count, the record's marker, division version, width,
  // height and reserved word come before its layer.
  const size_t uLayerField = uTerrain + 7u * 4u;
  ASSERT_LT(uLayerField + 4, bad.size());
  bad[uLayerField] = 9;
  bad[uLayerField + 1] = bad[uLayerField + 2] = bad[uLayerField + 3] = 0;
  auto load = [](std::vector<uint8_t>& bytes, std::string& strWhy) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    BakedFile file;
    const bool bLoaded =
        file.OpenStream(pStream, BakedFile::kMode_Read) && BakedWorldLoader::Load(file, strWhy);
    pStream->Release();
    return bLoaded;
  };
  WS_System* pWorld = WS_System::GetInstance();
  for (int iRound = 0; iRound < 2; ++iRound) {
    SCOPED_TRACE(iRound);
    std::string strWhy;
    {
      QebAssertCapture capture;  // the bad record is reported
      EXPECT_FALSE(load(bad, strWhy));
    }
    EXPECT_NE(strWhy.find("terrain"), std::string::npos) << strWhy;
    EXPECT_FALSE(pWorld->IsWorldReady());
    EXPECT_EQ(pWorld->GetCollisionManager().IsPixelSolid(800, -200), 0u);
    ASSERT_TRUE(load(good, strWhy)) << strWhy;
    EXPECT_TRUE(pWorld->IsWorldReady());
    EXPECT_EQ(pWorld->GetCollisionManager().IsPixelSolid(800, -200), 1u);
    EXPECT_EQ(pWorld->GetCollisionManager().GetSolidPixelCount(), 1200u * 200u + 120u * 40u + 60u * 60u);
    EXPECT_EQ(pWorld->GetDestructionManager().GetBuildingCount(), 1u);
    EXPECT_EQ(pWorld->GetRunTimeSceneGraph()->GetTriggerNodes().GetCount(), 4u);
  }
  WS_System::DestroyInstance();
  ES_System::DestroyInstance();
}

}  // namespace
