// Random-group pieces made in memory, and a level for the random generator:
// the world system in a chosen run mode, the world resource manager with a
// texture resource whose picture the test makes (so that texture nodes have
// collision rectangles), and helpers that build start nodes and markers in
// the level graph.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xmath/XMatrix4f.h"
#include "tests/common/worldsystem/WS_BakeTestSupport.h"

namespace randomtest {

// One variant of a piece: a prefab (or building) child of the random node
// with the resource id (RM_TYPE_PREFAB_LAND, uResIndex), one texture of
// w x h centred on it, a placement marker on its left edge and a branch
// marker on its right edge (both at mid height), and optionally an
// exclusion rectangle in its own coordinates.
struct Variant {
  uint16_t uResIndex = 1;
  float fWidth = 200.0f;
  float fHeight = 40.0f;
  bool bBuilding = false;
  bool bUnique = false;
  bool bMarkers = true;
  bool bExclusion = false;
  WS_Rect exclusion{0.0f, 0.0f, 0.0f, 0.0f};
  // A dressing marker, an engine object and a particle effect of 40 x 40
  // at the centre.
  bool bDressing = false;
  bool bEngineObject = false;
  bool bParticle = false;
  // Placement markers on the left edge, spread over its height.
  uint32_t uPlacements = 1;
  // A branch and a placement marker at the middle of every edge instead.
  bool bAllSides = false;
};

// The world-system texture that every piece's textures show.
inline XID& PieceTexture() {
  static XID s_Texture;
  return s_Texture;
}

inline WS_SGNodeBase* AddNode(WS_SceneGraph& graph, uint16_t uType, WS_SGNodeBase* pParent, float x, float y) {
  WS_SGNodeBase* p = graph.CreateNode(uType, XID(), pParent ? pParent->GetID() : XID(), true, true);
  if (p) p->SetPosition2D(x, y);
  return p;
}

// A random-group template holding one random node for world context 0
// with the variants as its children.
inline WS_SGNodePrefabRandom* MakeTemplate(const std::vector<Variant>& variants, uint16_t uGroupIndex = 1) {
  auto* pTemplate = new WS_SGNodePrefabRandom();
  pTemplate->SetResID(XID(RM_TYPE_PREFAB_RANDOM_GROUP, uGroupIndex));
  pTemplate->SetID(XID(WS_TYPE_NODE_PREFAB_RANDOM, 0));
  pTemplate->SetName("Piece");
  WS_SceneGraph& local = pTemplate->GetLocalSceneGraph();
  local.Initialise();
  WS_SGNodeBase* pRandom = AddNode(local, WS_TYPE_NODE_RANDOM, nullptr, 0.0f, 0.0f);
  for (const Variant& v : variants) {
    auto* pVariant = static_cast<WS_SGNodePrefab*>(
        AddNode(local, v.bBuilding ? WS_TYPE_NODE_PREFAB_BUILDING : WS_TYPE_NODE_PREFAB, pRandom, 0.0f, 0.0f));
    pVariant->SetResID(XID(RM_TYPE_PREFAB_LAND, v.uResIndex));
    pVariant->SetUnique(v.bUnique);
    pVariant->SetLocalRect({-v.fWidth / 2.0f, v.fHeight / 2.0f, v.fWidth / 2.0f, -v.fHeight / 2.0f});
    auto* pTexture = static_cast<WS_SGNodeTexture*>(AddNode(local, WS_TYPE_NODE_TEXTURE, pVariant, 0.0f, 0.0f));
    pTexture->SetResID(PieceTexture());
    pTexture->SetTier(WS_TIER_MID);
    pTexture->SetLocalRect({-v.fWidth / 2.0f, v.fHeight / 2.0f, v.fWidth / 2.0f, -v.fHeight / 2.0f});
    if (v.bAllSides) {
      const float afEdges[4][2] = {{-v.fWidth / 2.0f, 0.0f},
                                   {v.fWidth / 2.0f, 0.0f},
                                   {0.0f, -v.fHeight / 2.0f},
                                   {0.0f, v.fHeight / 2.0f}};
      for (const auto& edge : afEdges) {
        AddNode(local, WS_TYPE_NODE_PLACEMENT, pVariant, edge[0], edge[1]);
        AddNode(local, WS_TYPE_NODE_BRANCH, pVariant, edge[0], edge[1]);
      }
    } else if (v.bMarkers) {
      for (uint32_t i = 0; i < v.uPlacements; ++i) {
        const float fY = v.uPlacements == 1 ? 0.0f
                                            : -v.fHeight / 4.0f + v.fHeight / 2.0f * static_cast<float>(i) /
                                                                      static_cast<float>(v.uPlacements - 1);
        AddNode(local, WS_TYPE_NODE_PLACEMENT, pVariant, -v.fWidth / 2.0f, fY);
      }
      AddNode(local, WS_TYPE_NODE_BRANCH, pVariant, v.fWidth / 2.0f, 0.0f);
    }
    if (v.bExclusion) AddNode(local, WS_TYPE_NODE_EXCLUSION, pVariant, 0.0f, 0.0f)->SetLocalRect(v.exclusion);
    if (v.bDressing) AddNode(local, WS_TYPE_NODE_DRESSING, pVariant, 0.0f, 0.0f)->SetLocalRect({-20, 20, 20, -20});
    if (v.bEngineObject)
      AddNode(local, WS_TYPE_NODE_QEB_OBJECT, pVariant, 0.0f, 0.0f)->SetLocalRect({-20, 20, 20, -20});
    if (v.bParticle) AddNode(local, WS_TYPE_NODE_PARTICLE, pVariant, 0.0f, 0.0f)->SetLocalRect({-20, 20, 20, -20});
  }
  return pTemplate;
}

inline WS_RandomResourceDef Def(const char* pszName, float fProbability = 1.0f) {
  WS_RandomResourceDef def;
  def.m_Filename = pszName;
  def.m_SpawnProbability = fProbability;
  return def;
}

// The texture table's collision step: the rectangles of the picture.
inline WSRM_Resource* BuildFromPicture(WSRM_Resource* pResource) {
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  if (!pTexture) return pResource;
  const auto it = baketest::Pictures().find(pTexture->GetRelativePath().c_str());
  if (it != baketest::Pictures().end())
    pTexture->BuildCollisionMask(it->second.pixels.data(), it->second.uWidth, it->second.uHeight, 1, 4);
  return pResource;
}

// The world system in the run mode with one solid texture resource for
// the pieces, and the generator's theme "Farm" waiting for
// its groups.
class Level {
 public:
  explicit Level(int32_t iRunMode = WS_System::WS_MODE_RUNTIME) {
    m_pWorld = WS_System::GetInstance();
    m_pWorld->Initialise(iRunMode, "", false);
    m_pResources = WSRM_System::GetInstance();
    m_pResources->InitialiseTables(2, "/base", false, false);
    m_pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &BuildFromPicture);
    static constexpr uint8_t kSolid[4] = {255, 255, 255, 255};
    // Collision rectangles come from pictures of at least 8 x 8 cells.
    baketest::Pictures()["pieces/strip.png"] = baketest::MakePicture(200, 200, kSolid);
    WSRM_Resource* pResource =
        m_pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "pieces/strip.png");
    PieceTexture() = pResource ? pResource->GetID() : XID();
    Prepare(pResource, 200, 40);
  }
  // The resource as a prepared texture of w x h is.
  static void Prepare(WSRM_Resource* pResource, uint32_t w, uint32_t h) {
    if (auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource)) {
      pTexture->SetSize(w, h);
      pTexture->SetTextureHandle(1);
    }
  }
  ~Level() {
    Generator().WaitForRun();
    baketest::Pictures().clear();
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
  }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  WS_SceneGraph& Graph() { return m_pWorld->GetLevelSceneGraph(); }
  WS_RandomGenerator& Generator() { return m_pWorld->GetRandomGenerator(); }
  WS_RandomResourceManager& Resources() { return Generator().GetResourceManager(); }
  void Update() {
    const uint32_t uFlags = WS_SGFLAG_ALL;
    Graph().UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  // Runs the generator's steps (and waits for its worker) until it is idle
  // or the steps run out; the last state.
  uint8_t Settle(int iSteps = 200) {
    for (int i = 0; i < iSteps; ++i) {
      Generator().WaitForRun();
      if (Generator().GetState() == WS_RandomGenerator::WS_RG_IDLE) break;
      Generator().Update();
    }
    Generator().WaitForRun();
    return Generator().GetState();
  }
  // The preload (of no theme's groups) ends; the groups go into "Farm" and
  // the theme is loaded.
  void Ready(const std::vector<std::pair<std::string, std::vector<Variant>>>& groups) {
    Generator().Initialise();
    Settle();
    uint16_t uIndex = 1;
    for (const auto& [strName, variants] : groups)
      Resources().StoreGroup("Farm", Def(strName.c_str()), MakeTemplate(variants, uIndex++));
    Generator().SetTheme("Farm");
    Settle();
  }
  // A start node at (x, y) whose origin is of the group, with chains of
  // the given directions, each of the given steps.
  WS_SGNodeRandomStart* AddStart(float x, float y, const char* pszOrigin,
                                 const std::vector<std::pair<float, float>>& directions,
                                 const std::vector<std::string>& steps) {
    auto* pStart = static_cast<WS_SGNodeRandomStart*>(AddNode(Graph(), WS_TYPE_NODE_RANDOM_START, nullptr, x, y));
    pStart->SetName("Start");
    pStart->SetOriginNodeDef(pszOrigin, 1.0f);
    pStart->SetNumberOfChains(static_cast<uint32_t>(directions.size()));
    for (uint32_t c = 0; c < directions.size(); ++c) {
      pStart->SetChainEnabled(c, true);
      pStart->SetChainDirection(c, directions[c].first, directions[c].second);
      pStart->SetChainNumberOfSteps(c, static_cast<uint32_t>(steps.size()));
      for (uint32_t s = 0; s < steps.size(); ++s) pStart->SetChainStep(c, s, steps[s].c_str(), 1.0f);
    }
    return pStart;
  }
  // A generation of the level graph with the seed and settings, run to
  // its end.
  uint8_t Generate(uint32_t uSeed, const WS_RandomGenSettings& settings = WS_RandomGenSettings{}) {
    Update();
    Generator().SetSeed(static_cast<int32_t>(uSeed));
    Generator().RequestGeneration(&Graph(), settings, true);
    return Settle();
  }

  WS_System* m_pWorld = nullptr;
  WSRM_System* m_pResources = nullptr;
};

}  // namespace randomtest
