// Targets: generating the shipped seed template synchronously <= 250 ms;
// generating a large landscape from it and baking it, as the random
// landscape loading scene has it done behind its fade, <= 1.5 s;
// CheckPlacement of a piece of 100 textures against 100 exclusions <= 2 ms;
// a FinaliseStep slice <= 20 ms plus one texture (the slice's length is
// given as a counter, in milliseconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "tests/common/worldsystem/WS_ShippedRandomData.h"

namespace {

// The farm's template, grown in the editor's mode (on the calling thread)
// from its cleared state each time.
void BM_GenerateShippedSeedTemplate(benchmark::State& state) {
  std::string strWhy;
  if (!shippedrandom::Load(WS_System::WS_MODE_BOTH, strWhy)) {
    state.SkipWithError(("the shipped data cannot be read: " + strWhy).c_str());
    shippedrandom::Unload();
    return;
  }
  WS_RandomGenerator& g = WS_System::GetInstance()->GetRandomGenerator();
  g.Initialise();
  g.SetTheme("Farm");
  WS_SceneGraph& level = WS_System::GetInstance()->GetLevelSceneGraph();
  uint32_t uSeed = 1;
  for (auto _ : state) {
    g.SetSeed(static_cast<int32_t>(uSeed++ % 1000));
    g.RequestGeneration(&level, WS_RandomGenSettings{}, true);
    for (int i = 0; i < 4 && g.GetState() != WS_RandomGenerator::WS_RG_IDLE; ++i) g.Update();
    benchmark::DoNotOptimize(g.GetResourceManager().GetPlacedCount());
  }
  state.counters["pieces"] = static_cast<double>(g.GetResourceManager().GetPlacedCount());
  shippedrandom::Unload();
}
BENCHMARK(BM_GenerateShippedSeedTemplate)->Unit(benchmark::kMillisecond);

// Each land texture's picture, at the texture's own size (512 x 256 when it
// has none): opaque but for a transparent top band, as land pictures are.
bool GenerateAndBakePicture(const WSRM_Texture& texture, WS_BakeTarget::Picture& rPicture) {
  rPicture.uWidth = texture.GetWidth() ? texture.GetWidth() : 512u;
  rPicture.uHeight = texture.GetHeight() ? texture.GetHeight() : 256u;
  rPicture.pixels.assign(static_cast<size_t>(rPicture.uWidth) * rPicture.uHeight * 4u, 200);
  for (uint32_t y = 0; y < rPicture.uHeight / 8u; ++y)
    for (uint32_t x = 0; x < rPicture.uWidth; ++x) rPicture.pixels[(static_cast<size_t>(y) * rPicture.uWidth + x) * 4u + 3u] = 0;
  return true;
}

// The farm's template grown as a large landscape with buildings, then the
// whole bake of the level it left (every division, one after another, as
// the loading scene's frames draw them), from the template's cleared state
// each time. The pieces placed and the divisions drawn are counters.
void BM_GenerateAndBakeLargeShippedLandscape(benchmark::State& state) {
  std::string strWhy;
  if (!shippedrandom::Load(WS_System::WS_MODE_BOTH, strWhy)) {
    state.SkipWithError(("the shipped data cannot be read: " + strWhy).c_str());
    shippedrandom::Unload();
    return;
  }
  WS_BakeTarget::SetPictureReader(&GenerateAndBakePicture);
  WS_System* pWorld = WS_System::GetInstance();
  WS_RandomGenerator& g = pWorld->GetRandomGenerator();
  g.Initialise();
  g.SetTheme("Farm");
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  WS_Baker& baker = *pWorld->GetBaker();
  for (int i = 0; i < 3 && !baker.IsReady(); ++i) baker.UpdateBakeTarget();
  WS_RandomGenSettings settings;
  settings.m_bBuildings = 1;
  settings.m_eRandomMapSize = 2;
  uint32_t uSeed = 1;
  double dDivisions = 0.0;
  bool bBaked = baker.IsReady();
  for (auto _ : state) {
    g.SetSeed(static_cast<int32_t>(uSeed++ % 1000));
    g.RequestGeneration(&level, settings, true);
    for (int i = 0; i < 4 && g.GetState() != WS_RandomGenerator::WS_RG_IDLE; ++i) g.Update();
    const uint32_t uFlags = WS_SGFLAG_ALL;
    level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
    bBaked = bBaked && baker.BeginBake(nullptr, nullptr, nullptr);
    dDivisions = 0.0;
    while (baker.HasQueuedWork()) {
      baker.RenderStep();
      ++dDivisions;
    }
  }
  if (!bBaked) state.SkipWithError("the world baker did not take the bake");
  state.counters["pieces"] = static_cast<double>(g.GetResourceManager().GetPlacedCount());
  state.counters["divisions"] = dDivisions;
  WS_BakeTarget::SetPictureReader(nullptr);
  shippedrandom::Unload();
}
BENCHMARK(BM_GenerateAndBakeLargeShippedLandscape)->Unit(benchmark::kMillisecond)->Iterations(3);

// A texture resource with collision rectangles of a solid 200 x 200
// picture, as a prepared texture of 40 x 40.
WSRM_Texture* SolidTexture(uint16_t uIndex) {
  WSRM_Resource* pResource =
      WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_TEXTURE, uIndex).ToU32(), "bench/solid.png");
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  const std::vector<uint8_t> pixels(200u * 200u * 4u, 255);
  pTexture->BuildCollisionMask(pixels.data(), 200, 200, 1, 4);
  pTexture->SetSize(40, 40);
  pTexture->SetTextureHandle(1);
  return pTexture;
}

// A piece whose one variant holds 100 textures in a row, and 100 exclusion
// zones of the level above it, none met: every pair is tested.
void BM_CheckPlacement100Textures100Exclusions(benchmark::State& state) {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WSRM_System::GetInstance()->InitialiseTables(2, "/base", false, false);
  const XID texture = SolidTexture(1)->GetID();
  auto* pTemplate = new WS_SGNodePrefabRandom();
  pTemplate->SetID(XID(WS_TYPE_NODE_PREFAB_RANDOM, 0));
  WS_SceneGraph& local = pTemplate->GetLocalSceneGraph();
  local.Initialise();
  WS_SGNodeBase* pRandom = local.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true);
  WS_SGNodeBase* pVariant = local.CreateNode(WS_TYPE_NODE_PREFAB, XID(), pRandom->GetID(), true, true);
  pVariant->SetResID(XID(RM_TYPE_PREFAB_LAND, 1));
  for (int i = 0; i < 100; ++i) {
    WS_SGNodeBase* p = local.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), pVariant->GetID(), true, true);
    p->SetResID(texture);
    p->SetLocalRect({-20, 20, 20, -20});
    p->SetPosition2D(-4000.0f + 80.0f * static_cast<float>(i), 0.0f);
  }
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  for (int i = 0; i < 100; ++i) {
    WS_SGNodeBase* p = level.CreateNode(WS_TYPE_NODE_EXCLUSION, XID(), XID(), true, true);
    p->SetLocalRect({-20, 20, 20, -20});
    p->SetPosition2D(-4000.0f + 80.0f * static_cast<float>(i), 500.0f);
  }
  WS_RandomResourceManager& manager = pWorld->GetRandomGenerator().GetResourceManager();
  WS_RandomResourceDef def;
  def.m_Filename = "Row";
  manager.StoreGroup("Bench", def, pTemplate);
  WS_SGNodePrefabRandom* pPiece = manager.CreateRandomNode("Bench", def, false, false, false);
  pPiece->PickNextVariant();
  const uint32_t uFlags = WS_SGFLAG_ALL;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  bool bOk = true;
  for (auto _ : state) {
    bOk = manager.CheckPlacement(pPiece, nullptr);
    benchmark::DoNotOptimize(bOk);
  }
  if (!bOk) state.SkipWithError("the piece met an exclusion");
  WS_System::DestroyInstance();
  WSRM_System::DestroyInstance();
}
BENCHMARK(BM_CheckPlacement100Textures100Exclusions)->Unit(benchmark::kMicrosecond);

// One slice over a queue longer than it can finish: 1,000 textures (a
// graph's indices hold 1,500) of their own resources, each built from a
// 512 x 512 picture.
WSRM_Resource* BenchBuild(WSRM_Resource* pResource) {
  static const std::vector<uint8_t> s_Pixels(512u * 512u * 4u, 255);
  if (auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource)) pTexture->BuildCollisionMask(s_Pixels.data(), 512, 512, 1, 4);
  return pResource;
}

void BM_FinaliseStepSlice(benchmark::State& state) {
  double dLongest = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    WS_System* pWorld = WS_System::GetInstance();
    pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    WSRM_System* pResources = WSRM_System::GetInstance();
    pResources->InitialiseTables(2, "/base", false, false);
    pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &BenchBuild);
    auto* pTemplate = new WS_SGNodePrefabRandom();
    pTemplate->SetID(XID(WS_TYPE_NODE_PREFAB_RANDOM, 0));
    WS_SceneGraph& local = pTemplate->GetLocalSceneGraph();
    local.Initialise();
    for (uint16_t i = 1; i <= 1000; ++i) {
      WSRM_Resource* pResource =
          pResources->CreateResource(XID(RM_TYPE_TEXTURE, i).ToU32(), ("bench/t" + std::to_string(i)).c_str());
      if (auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource)) {
        pTexture->SetSize(64, 64);
        pTexture->SetTextureHandle(1);
      }
      if (WS_SGNodeBase* p = local.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true))
        p->SetResID(XID(RM_TYPE_TEXTURE, i));
    }
    WS_RandomResourceManager& manager = pWorld->GetRandomGenerator().GetResourceManager();
    WS_RandomResourceDef def;
    def.m_Filename = "Many";
    manager.StoreGroup("Bench", def, pTemplate);
    manager.LoadTheme("Bench", false);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(manager.FinaliseStep());
    const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    dLongest = std::max(dLongest, dMs);
    state.PauseTiming();
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
    state.ResumeTiming();
  }
  state.counters["longest_ms"] = dLongest;
}
BENCHMARK(BM_FinaliseStepSlice)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
