// The movement-node planner as far as this build has it: the start node
// only (where the acting creature stands, on foot), and the sudden-death
// risk of a height that node and shot scoring share. The node search, its
// tests and the node scoring join here later; until then the shot planner
// fires every candidate from the start node.
#pragma once

#include <cstdint>

class Zarn;

struct AINode {
  float m_X, m_Y;          // world position, y up
  int32_t m_Kind;          // 0 the start node (a ground kind)
  int32_t m_Facing;        // 0 left, 1 right, 2 undecided
  int32_t m_VehicleIndex;  // -1 on foot
  float m_VehicleAngle;    // radians, 0 on foot
  uint32_t m_ProximityFlags;
};

class AINodeMan {
 public:
  static constexpr uint32_t kMaxNodes = 160;
  static constexpr int32_t kInvalidAINodeID = -1;
  static constexpr const char* kLeastFormLine =
      "AINodeMan: least form, no node search: the planner knows only the start node where the acting "
      "creature "
      "stands, so computer creatures plan their shots without moving first";

  AINodeMan() = default;
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  // Node 0 from the creature's position and facing; false without one.
  bool BuildStartNode(Zarn* pZarn);
  void Clear() { m_NumNodes = 0; }
  uint32_t GetNumNodes() const { return m_NumNodes; }
  const AINode* GetNode(int32_t iNode) const;
  // Ground kinds are the only ones the start node has.
  static bool IsGroundKind(int32_t iKind) { return iKind == 0; }

  // 1 - t / 480 with t the seconds until rising water reaches y (world);
  // 0 with no round clock, no rise, or more than 480 s to go.
  static float GetSuddenDeathRisk(float fY);

 private:
  AINode m_Nodes[kMaxNodes];
  uint32_t m_NumNodes = 0;
};
