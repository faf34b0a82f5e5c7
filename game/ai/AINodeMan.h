// The movement-node planner as far as this build has it: a node table with
// the start node (where the acting creature stands) and nodes that callers
// add, the parent chains the move commands walk, the arrival and stillness
// tests of the move commands, and the sudden-death risk of a height that
// node and shot scoring share. The node search with its simulated move
// tests, the node tweaks of the CPU characters and the node scoring join
// here later; until then a search ends at once with the start node as its
// only destination, every node scores 0, and the AI plays from where its
// creature stands.
#pragma once

#include <cstdint>

class Zarn;

struct AINode {
  float m_X, m_Y;          // world position, y up
  int32_t m_Kind;          // AINodeKind of the move that reaches it; 24 for the start node
  int32_t m_Facing;        // 0 left, 1 right, 2 undecided
  int32_t m_VehicleIndex;  // -1 on foot
  float m_VehicleAngle;    // radians, 0 on foot
  uint32_t m_ProximityFlags;
  int32_t m_Parent;           // -1 for the start node
  float m_Radius;             // half-size of the node's square: 120 for flight kinds, else 30
  float m_PathTime;           // simulated seconds from the start
  float m_AirControlTime;     // -1 none
  uint8_t m_ParachuteOpened;  // the move opened a parachute
  float m_VelocityX, m_VelocityY;
  int32_t m_EnterableVehicle;  // -1 none
  float m_TotalScore;
};

class AINodeMan {
 public:
  static constexpr uint32_t kMaxNodes = 160;
  static constexpr int32_t kInvalidAINodeID = -1;
  static constexpr int32_t kKind_None = 24;
  static constexpr int32_t kKind_FlyStart = 16;
  static constexpr int32_t kKind_FlyLand = 23;
  static constexpr float kGroundRadius = 30.0f;
  static constexpr float kFlightRadius = 120.0f;
  static constexpr uint32_t kMaxZarns = 48;
  // Steps a played walk or cruise may take (on foot, in a vehicle).
  static constexpr uint32_t kWalkStepLimit = 80;
  static constexpr uint32_t kCruiseStepLimit = 100;
  static constexpr const char* kLeastFormLine =
      "AINodeMan: least form, no node search and no node tweaks: a search ends at once with the start node "
      "where the acting creature stands as its only destination, nodes score 0 and the creature to play is "
      "always the current one, so computer creatures fire and retreat from where they stand";

  AINodeMan();
  static AINodeMan* GetInstance() { return c_pTheInstance; }
  ~AINodeMan();
  AINodeMan(const AINodeMan&) = delete;
  AINodeMan& operator=(const AINodeMan&) = delete;
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  // Node 0 from the creature's position and facing; false without one.
  bool BuildStartNode(Zarn* pZarn);
  void Clear() { m_NumNodes = 0; }
  uint32_t GetNumNodes() const { return m_NumNodes; }
  const AINode* GetNode(int32_t iNode) const;

  // --- the search ---
  // Begins a search from a position: the node table holds the start node
  // alone. True when no test could be started (this build has none).
  bool StartSearch(float x, float y, int32_t iEnterableVehicle, int32_t iVehicle, float fVehicleAngle,
                   float fMoveTimeLimit);
  // Advances the search; true when it has finished. -1 keeps the limit.
  bool UpdateSearch(float fMoveTimeLimit);
  // Adds a node; its index, or -1 when the table is full or the parent is
  // not in it (the start node has parent -1 and must be first).
  int32_t AddNode(float x, float y, int32_t iParent, int32_t iKind, float fCost, float fAirControlTime,
                  int32_t iEnterableVehicle, int32_t iVehicle, float fVehicleAngle, bool bParachuteOpened,
                  float fVelocityX, float fVelocityY, int32_t iFacing);
  float GetLongestMoveTime() const;
  float GetMoveTimeLimit() const { return m_MoveTimeLimit; }

  // --- scoring (every pass leaves the totals at 0 in this build) ---
  void ScoreNodes();
  void ScoreQuickRetreat();
  void ScoreFullRetreat();
  void ScoreCrateWalk();
  int32_t ChooseDestinationNode() const;
  // The unit of the current creature's team to play next.
  int32_t ChooseSwitchMember(Zarn* pZarn) const;
  // The score terms the retreat commands read at a node.
  float GetExplosionRiskScore(int32_t iNode) const;
  float GetGrenadeTrapRiskScore(int32_t iNode) const;
  // The current CPU character's move-thinking budgets (0 without tweaks).
  float GetMoveThinkingSecs() const { return 0.0f; }
  float GetMoveThinkingSecsAfterCrate() const { return 0.0f; }
  float GetMoveThinkingSecsAfterFirstShot() const { return 0.0f; }

  // --- what the move commands ask ---
  // Ground kinds: every kind but 12, 13 and the flights 16..22.
  static bool IsGroundKind(int32_t iKind) { return iKind != 12 && iKind != 13 && (iKind < 16 || iKind > 22); }
  static float RadiusOfKind(int32_t iKind) {
    return iKind >= 16 && iKind <= 22 ? kFlightRadius : kGroundRadius;
  }
  bool IsAtNode(int32_t iNode, float x, float y, int32_t iVehicle, int32_t iKind) const;
  int32_t GetParent(int32_t iNode) const;
  int32_t GetKind(int32_t iNode) const;
  int32_t GetVehicle(int32_t iNode) const;
  float GetRadius(int32_t iNode) const;
  float GetAirControlTime(int32_t iNode) const;
  // 1 for an index outside the table: the move commands' range test.
  bool GetSpareFlag(int32_t iNode) const { return GetNode(iNode) == nullptr; }
  // The move count always rises; the still count rises while the creature
  // (or its vehicle) is settled and has not moved, and is 0 otherwise.
  static void UpdateStillCount(Zarn* pZarn, uint32_t& uStillCount, uint32_t& uMoveCount, float fDistSq);

  // --- creature-selection history ---
  void RecordSelection(int32_t iZarnIndex);
  void AgeSelectionHistory();
  float GetSelectionHistory(int32_t iZarnIndex) const;

  // 1 - t / 480 with t the seconds until rising water reaches y (world);
  // 0 with no round clock, no rise, or more than 480 s to go.
  static float GetSuddenDeathRisk(float fY);

 private:
  AINode m_Nodes[kMaxNodes];
  uint32_t m_NumNodes = 0;
  float m_MoveTimeLimit = -1.0f;
  float m_SelectionHistory[kMaxZarns];
  static inline AINodeMan* c_pTheInstance = nullptr;
};
