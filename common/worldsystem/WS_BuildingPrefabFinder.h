// Finds the building prefab a building of a loaded baked world was baked
// from. A baked world keeps only its buildings' ids and, in the land-state
// grid, the cells each id covers; the bake registered each building with the
// destruction manager by its prefab's bounds and matrix. The prefab whose
// land, drawn as the state pass draws a building's, covers exactly those
// cells (moved by whole world units) is the building's: placed there it
// gives the bounds and the matrix the bake registered.
//
// The candidates are the building prefabs of the world resource manager
// whose documents are in memory (the game reads prefabs only so); each is
// read and its land drawn once, on the CPU, with the prefab at the origin.
// Main thread, while a baked world is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WS_BakeTarget;
class WS_BakingStates;
class WS_SceneGraph;
class WS_SGNodeBase;
class WS_SGNodePrefabBuilding;

class WS_BuildingPrefabFinder {
 public:
  // Grid columns and rows, both ends included.
  struct Cells {
    int32_t iLeft = 0;
    int32_t iRight = -1;
    int32_t iBottom = 0;
    int32_t iTop = -1;
  };

  WS_BuildingPrefabFinder();
  ~WS_BuildingPrefabFinder();
  WS_BuildingPrefabFinder(const WS_BuildingPrefabFinder&) = delete;
  WS_BuildingPrefabFinder& operator=(const WS_BuildingPrefabFinder&) = delete;

  // The prefab placed where the cells of building uID (their bounds given)
  // put it, updated as a level's nodes are before a bake (until the next
  // Find); null when no candidate covers exactly those cells, or when
  // candidates that do would be registered differently (strWhy says why).
  WS_SGNodePrefabBuilding* Find(const WS_BakingStates& grid, uint32_t uID, const Cells& cells, std::string& strWhy);
  // The candidates read so far (read at the first Find).
  uint32_t GetCandidateCount() const { return static_cast<uint32_t>(m_Candidates.size()); }

 private:
  struct Candidate;
  // A candidate placed at (x, y) and its graph updated as a level's is
  // before a bake (twice, so that its content is measured and placed).
  void Place(WS_SGNodePrefabBuilding& building, float x, float y) const;
  void Gather();
  // The candidate's land drawn into the target as the state pass draws a
  // building's, and kept as the cells it covers.
  static void DrawLand(Candidate& candidate, WS_BakeTarget& target);
  static void QueueLand(WS_SGNodeBase* pNode, WS_BakeTarget& target);
  static bool Covers(const Candidate& candidate, const WS_BakingStates& grid, uint32_t uID, const Cells& cells);

  // The candidates' nodes.
  std::unique_ptr<WS_SceneGraph> m_pGraph;
  bool m_bGathered = false;
  std::vector<std::unique_ptr<Candidate>> m_Candidates;
};
