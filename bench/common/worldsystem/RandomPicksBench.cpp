// The random generator's inner work: a branch pick towards a direction over
// the 20 markers of a 200-node piece (target 5 us), and the overlap test of
// two textures with 200 collision rectangles each (target 100 us): no pair
// meets, spread out or every pair close, or the first pair meets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"

namespace {

void UpdateGraph(WS_SceneGraph& graph) {
  const uint32_t uFlags = WS_SGFLAG_ALL;
  graph.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
}

void BM_PickBranchInDirection(benchmark::State& state) {
  WS_RandomTable::GetInstance()->Fill(11u);
  WS_SceneGraph graph;
  graph.Initialise();
  auto* pRandom = static_cast<WS_SGNodeRandom*>(graph.CreateNode(WS_TYPE_NODE_RANDOM, XID(), XID(), true, true));
  WS_SGNodeBase* pPiece = graph.CreateNode(WS_TYPE_NODE_PREFAB, XID(), pRandom->GetID(), true, true);
  pRandom->PickNextChild();
  // 200 nodes under the piece: 20 branches and 20 placements round a
  // circle, the rest groups, every tenth one a level deeper.
  WS_SGNodeBase* pParent = pPiece;
  for (uint32_t i = 0; i < 200; ++i) {
    const uint16_t uType = i % 10 == 3 ? WS_TYPE_NODE_BRANCH : i % 10 == 7 ? WS_TYPE_NODE_PLACEMENT : WS_TYPE_NODE_GROUP;
    WS_SGNodeBase* pNode = graph.CreateNode(uType, XID(), pParent->GetID(), true, true);
    const float fAngle = static_cast<float>(i) * 0.1f;
    pNode->SetPosition2D(100.0f * std::cos(fAngle), 100.0f * std::sin(fAngle));
    if (i % 10 == 0) pParent = pNode;
  }
  UpdateGraph(graph);
  const float afDirection[2] = {1.0f, 0.0f};
  for (auto _ : state) benchmark::DoNotOptimize(pRandom->PickBranchInDirection(afDirection, 0.5f, 0.5f));
}
BENCHMARK(BM_PickBranchInDirection)->Unit(benchmark::kMicrosecond);

// A texture resource of 400 x 400 with 200 rectangles of 2 x 2 at the
// given x (texture space): in a column of 40 places 10 units apart, or
// all at one place when bStacked.
WSRM_Texture* ColumnTexture(WSRM_System& resources, uint16_t uIndex, float fX, bool bStacked) {
  auto* pTexture = dynamic_cast<WSRM_Texture*>(
      resources.CreateResource(XID(RM_TYPE_TEXTURE, uIndex).ToU32(), uIndex == 1 ? "a.png" : "b.png"));
  pTexture->SetTextureHandle(uIndex);
  pTexture->SetSize(400, 400);
  std::vector<uint8_t> blob(WSRM_Texture::kCollisionHeader + 200 * WSRM_Texture::kCollisionRecord, 0);
  blob[4] = 200;
  for (uint32_t i = 0; i < 200; ++i) {
    const float fTop = bStacked ? -100.0f : -static_cast<float>(i % 40) * 10.0f;
    const float afEdges[4] = {fX, fTop, fX + 2.0f, fTop - 2.0f};
    std::memcpy(blob.data() + WSRM_Texture::kCollisionHeader + i * WSRM_Texture::kCollisionRecord, afEdges,
                sizeof(afEdges));
  }
  pTexture->ReadCollisionMasks(blob.data(), static_cast<uint32_t>(blob.size()));
  return pTexture;
}

void TextureOverlaps(benchmark::State& state, float fOtherColumn, bool bStacked) {
  WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WSRM_System* pResources = WSRM_System::GetInstance();
  pResources->InitialiseTables(2, "/base", false, false);
  ColumnTexture(*pResources, 1, 0.0f, bStacked);
  ColumnTexture(*pResources, 2, fOtherColumn, bStacked);
  WS_SceneGraph graph;
  graph.Initialise();
  auto* pA = static_cast<WS_SGNodeTexture*>(graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
  auto* pB = static_cast<WS_SGNodeTexture*>(graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
  pA->SetResID(XID(RM_TYPE_TEXTURE, 1));
  pB->SetResID(XID(RM_TYPE_TEXTURE, 2));
  pA->GetTexture();
  pB->GetTexture();
  UpdateGraph(graph);
  bool bMet = false;
  for (auto _ : state) {
    bMet = pA->Overlaps(*pB);
    benchmark::DoNotOptimize(bMet);
  }
  state.counters["met"] = bMet ? 1.0 : 0.0;
  graph.RemoveAll();
  WSRM_System::DestroyInstance();
  WS_System::DestroyInstance();
}

// The columns 200 units apart: no pair meets.
void BM_TextureOverlapsNone(benchmark::State& state) { TextureOverlaps(state, 200.0f, false); }
BENCHMARK(BM_TextureOverlapsNone)->Unit(benchmark::kMicrosecond);

// Every rectangle of each side at one place, the two places 1 unit apart:
// no pair meets, and each of the 40,000 pairs is close enough to be tested
// whole.
void BM_TextureOverlapsNoneClose(benchmark::State& state) { TextureOverlaps(state, 3.0f, true); }
BENCHMARK(BM_TextureOverlapsNoneClose)->Unit(benchmark::kMicrosecond);

// The same column: the first pair meets.
void BM_TextureOverlapsFirst(benchmark::State& state) { TextureOverlaps(state, 0.0f, false); }
BENCHMARK(BM_TextureOverlapsFirst)->Unit(benchmark::kMicrosecond);

}  // namespace
