#include "common/worldsystem/WS_BuildingPrefabFinder.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_SceneGraph.h"

struct WS_BuildingPrefabFinder::Candidate {
  std::string strPath;  // the resource's file, as the log names it
  WS_SGNodePrefabBuilding* pNode = nullptr;  // in the finder's graph
  // The cells its land covers with the prefab at the origin: their bounds
  // and, row by row over them, whether each is covered.
  Cells cells;
  std::vector<uint8_t> covered;
};

namespace {

// The target's column and row of the world's origin, where each candidate
// is drawn.
constexpr int32_t kOriginColumn = WS_BakeTarget::kWidth / 2;
constexpr int32_t kOriginRow = WS_BakeTarget::kHeight / 2;

}  // namespace

WS_BuildingPrefabFinder::WS_BuildingPrefabFinder() : m_pGraph(std::make_unique<WS_SceneGraph>()) {}

WS_BuildingPrefabFinder::~WS_BuildingPrefabFinder() {
  // The runtime's loaded textures of the prefabs go with them.
  for (const std::unique_ptr<Candidate>& pCandidate : m_Candidates) pCandidate->pNode->ReleaseLocalTextures();
}

void WS_BuildingPrefabFinder::Place(WS_SGNodePrefabBuilding& building, float x, float y) const {
  building.SetPosition2D(x, y);
  // As a level before its bake: twice, so that a prefab measured in the
  // first pass is placed by its pivot in the second.
  const uint32_t uFlags = 63;
  for (int i = 0; i < 2; ++i) m_pGraph->UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
}

void WS_BuildingPrefabFinder::Gather() {
  m_bGathered = true;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  if (pResources == nullptr) return;
  m_pGraph->Initialise();
  WSRM_Manager& prefabs = pResources->GetManager(RM_TYPE_PREFAB_BUILDING);
  std::unique_ptr<WS_BakeTarget> pTarget;
  for (uint32_t uSlot = 1; uSlot < prefabs.GetSlotCount(); ++uSlot) {
    WSRM_Resource* pResource = prefabs.GetByID(XID(RM_TYPE_PREFAB_BUILDING, static_cast<uint16_t>(uSlot)).ToU32());
    // Outside the editing modes a prefab is read only from its document
    // in memory; one without it is no candidate.
    if (pResource == nullptr || pResource->GetRawData() == nullptr || pResource->GetFileSize() == 0) continue;
    // Every kind of prefab shares the table: only a building's is one.
    if (pResource->GetTypeIndex() != RM_TYPE_PREFAB_BUILDING) continue;
    auto* pNode = static_cast<WS_SGNodePrefabBuilding*>(
        m_pGraph->CreateNode(WS_TYPE_NODE_PREFAB_BUILDING, XID(), XID(), true, true));
    if (pNode == nullptr) break;
    if (!pNode->LoadLocal(pResource->GetID())) {
      m_pGraph->DeleteNode(pNode->GetID().Index);
      continue;
    }
    auto pCandidate = std::make_unique<Candidate>();
    pCandidate->strPath = pResource->GetRelativePath().c_str();
    pCandidate->pNode = pNode;
    Place(*pNode, 0.0f, 0.0f);
    if (!pTarget) pTarget = std::make_unique<WS_BakeTarget>();
    DrawLand(*pCandidate, *pTarget);
    m_Candidates.push_back(std::move(pCandidate));
  }
}

void WS_BuildingPrefabFinder::QueueLand(WS_SGNodeBase* pNode, WS_BakeTarget& target) {
  if (pNode == nullptr || !pNode->IsActive() || pNode->IsInvisible()) return;
  const uint16_t uType = pNode->GetID().Type;
  // A building inside the building draws its own id, and a prefab's land
  // carries none: neither is this building's.
  if (uType == WS_TYPE_NODE_PREFAB_BUILDING) return;
  if (pNode->IsBakeable() && uType == WS_TYPE_NODE_TEXTURE && pNode->GetTier() >= WS_TIER_BG &&
      pNode->GetTier() <= WS_TIER_FG) {
    if (const WS_BakeTarget::Picture* pPicture = target.GetNodePicture(*static_cast<WS_SGNodeTexture*>(pNode)))
      target.Queue(*pPicture, pNode->GetWorldMatrix(), pNode->GetBounds(), WS_Colour{0.0f, 0.0f, 0.0f, 1.0f},
                   WS_BakeTarget::kMode_Flat, pNode->GetRenderPriority(), pNode->GetSortKey());
  }
  if (dynamic_cast<WS_SGNodePrefab*>(pNode)) return;
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    QueueLand(pChild, target);
}

void WS_BuildingPrefabFinder::DrawLand(Candidate& candidate, WS_BakeTarget& target) {
  target.Clear();
  QueueLand(candidate.pNode->GetLocalSceneGraph().GetFirstRoot(), target);
  target.Flush();
  // Only where the prefab's content may lie: its size about the origin,
  // and a unit more on each side.
  const WS_Rect& bounds = candidate.pNode->GetBounds();
  const auto clampColumn = [](float f) {
    return std::clamp(static_cast<int32_t>(std::floor(f)) + kOriginColumn, 0, WS_BakeTarget::kWidth - 1);
  };
  const auto clampRow = [](float f) {
    return std::clamp(static_cast<int32_t>(std::floor(f)) + kOriginRow, 0, WS_BakeTarget::kHeight - 1);
  };
  const int32_t iLeft = clampColumn(std::min(bounds.Left, bounds.Right) - 1.0f);
  const int32_t iRight = clampColumn(std::max(bounds.Left, bounds.Right) + 1.0f);
  const int32_t iBottom = clampRow(std::min(bounds.Top, bounds.Bottom) - 1.0f);
  const int32_t iTop = clampRow(std::max(bounds.Top, bounds.Bottom) + 1.0f);
  const uint8_t* pPixels = target.GetPixels();
  const auto drawn = [pPixels](int32_t iColumn, int32_t iRow) {
    return pPixels[(static_cast<size_t>(iRow) * WS_BakeTarget::kWidth + iColumn) * 4 + 3] != 0;
  };
  Cells& cells = candidate.cells;
  cells = {INT32_MAX, -1, INT32_MAX, -1};
  for (int32_t iRow = iBottom; iRow <= iTop; ++iRow)
    for (int32_t iColumn = iLeft; iColumn <= iRight; ++iColumn)
      if (drawn(iColumn, iRow)) {
        cells.iLeft = std::min(cells.iLeft, iColumn);
        cells.iRight = std::max(cells.iRight, iColumn);
        cells.iBottom = std::min(cells.iBottom, iRow);
        cells.iTop = std::max(cells.iTop, iRow);
      }
  if (cells.iRight < 0) return;
  for (int32_t iRow = cells.iBottom; iRow <= cells.iTop; ++iRow)
    for (int32_t iColumn = cells.iLeft; iColumn <= cells.iRight; ++iColumn)
      candidate.covered.push_back(drawn(iColumn, iRow) ? 1 : 0);
}

bool WS_BuildingPrefabFinder::Covers(const Candidate& candidate, const WS_BakingStates& grid, uint32_t uID,
                                     const Cells& cells) {
  const Cells& own = candidate.cells;
  if (own.iRight < 0 || own.iRight - own.iLeft != cells.iRight - cells.iLeft ||
      own.iTop - own.iBottom != cells.iTop - cells.iBottom)
    return false;
  size_t uAt = 0;
  for (int32_t iRow = cells.iBottom; iRow <= cells.iTop; ++iRow)
    for (int32_t iColumn = cells.iLeft; iColumn <= cells.iRight; ++iColumn) {
      const uint32_t uCell = grid.Cell(static_cast<uint32_t>(iColumn), static_cast<uint32_t>(iRow));
      const bool bBuilding = ((uCell & WS_BakingStates::kBuildingBits) >> 3) == uID;
      if (bBuilding != (candidate.covered[uAt++] != 0)) return false;
    }
  return true;
}

WS_SGNodePrefabBuilding* WS_BuildingPrefabFinder::Find(const WS_BakingStates& grid, uint32_t uID, const Cells& cells,
                                                       std::string& strWhat) {
  strWhat.clear();
  if (!m_bGathered) Gather();
  const Candidate* pFound = nullptr;
  WS_RectXYWH foundBounds{};
  XMatrix4f foundMatrix;
  for (const std::unique_ptr<Candidate>& pCandidate : m_Candidates) {
    if (!Covers(*pCandidate, grid, uID, cells)) continue;
    // Drawn at the origin, the prefab covers the cells moved by whole
    // units: placed that far from it, it covers the building's.
    WS_SGNodePrefabBuilding& node = *pCandidate->pNode;
    Place(node, static_cast<float>(cells.iLeft - pCandidate->cells.iLeft),
          static_cast<float>(cells.iBottom - pCandidate->cells.iBottom));
    const WS_RectXYWH bounds = node.GetLocalBounds();
    const XMatrix4f& matrix = node.GetWorldMatrix();
    if (pFound == nullptr) {
      pFound = pCandidate.get();
      foundBounds = bounds;
      foundMatrix = matrix;
      continue;
    }
    // Two prefabs of the same land register the same only with the same
    // bounds about the same place.
    if (bounds.x != foundBounds.x || bounds.y != foundBounds.y || bounds.w != foundBounds.w ||
        bounds.h != foundBounds.h || matrix.m41 != foundMatrix.m41 || matrix.m42 != foundMatrix.m42) {
      strWhat = "the building prefabs " + pFound->strPath + " and " + pCandidate->strPath +
                " both cover its cells but would be registered differently";
      return nullptr;
    }
  }
  if (pFound == nullptr) {
    strWhat = m_Candidates.empty() ? "no building prefab is loaded to compare it with"
                                   : "no building prefab covers exactly its cells";
    return nullptr;
  }
  strWhat = pFound->strPath;
  return pFound->pNode;
}
