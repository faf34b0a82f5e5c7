// The computer player's movement planner. A search builds a tree of
// destination nodes from where the acting creature stands: search jobs
// play moves (walks, jumps, flips, drives, flights) on phantom copies of
// the creature in the AI simulations, and every move that ends somewhere
// new becomes a node that queues further moves. The nodes are then scored
// with the weights of the team's CPU character; the move commands walk the
// parent chain of the chosen node back to the start, and the shot planner
// fires from nodes.
#pragma once

#include <cfloat>
#include <cstdint>

class AINodeSearchJob;
class PhysicsEntity;
class Zarn;
struct AIShot;
struct AINodeTestResult;

namespace QebScript {
class Datum;
}

// A slam target of a mech's slam move, found by the move's test.
struct AINodeSlamTarget {
  int32_t m_TargetId;  // -1 none
  int32_t m_Equip;     // 35 (nothing) until a hit is recorded
  float m_HitTime;     // -1 not hit
  float m_StartX, m_StartY, m_EndX, m_EndY;
  int32_t m_Side;  // 0 left, 1 right, 2 none
  float m_Distance;
  uint8_t m_Valid;
  void Reset();
};

// The node keys of the CPU characters, one float a slot; the same slots
// hold a node's score breakdown.
struct AINodeScore {
  enum Slot : uint32_t {
    kSuddenDeathRiskScore = 0,
    kOverheadCoverScore,
    kBuildingCoverScore,
    kDangerOfDrowningScore,
    kDangerOfDrowningMoveMaxDist,
    kDangerOfDrowningWaterLevelMaxDist,
    kDangerOfFallingScore,
    kDangerOfFallingMaxDist,
    kCloseToBarrelScore,
    kCloseToMineScore,
    kCloseToPayloadExplosionPoint,
    kCloseToObjectScore,
    kCloseToFlameScore,
    kCloseToMagnetScore,
    kCloseToTeammateScore,
    kCloseToTeammateDist,
    kExplosionRiskScore,
    kGrenadeTrapRiskScore,
    kHealthCrateScore,
    kWeaponCrateScore,
    kUtilityCrateScore,
    kCogCrateScore,
    kUnderwaterScore,
    kUnderObjectScore,
    kWaterEscapeScore,
    kPObjEscapeScore,
    kZarnSelectTargetVisibleScore,
    kZarnSelectTargetVisibleDist,
    kZarnSelectTargetCloseScore,
    kZarnSelectTargetCloseDist,
    kZarnSelectHazardCloseScore,
    kParachutesUsedScore,
    kJetPacksUsedScore,
    kJetPackToCrateChance,
    kVehicleUnsafeHealth,
    kVehicleUnsafeRiskPenalty,
    kVehicleUnsafeOccupantPenalty,
    kVehicleSafeHealth,
    kVehicleSafeTheftRadius,
    kVehicleSafeOccupantBonus,
    kFlyingVehicleHeightGainMax,
    kFlyingVehicleHeightGainBonus,
    kMechGlideMinDist,
    kMechGlideMaxDist,
    kMechSlamMaxDist,
    kLowAmmoPenaltyNode,
    kEquipFrequencyPenalty,
    kNewVisibleTargetScore,
    kNewVisibleTargetScore_SuddenDeath,
    kNewVisibleTargetDangerDist,
    kDarksidingScore,
    kRagnavorScore,
    kRagnavorBaseScore,
    kMoveThinkingSecs,
    kMoveThinkingSecsAfterCrate,
    kMoveThinkingSecsAfterFirstShot,
    kMaxFlyStartNodes,
    kMaxFlyLandNodes,
    kNumSlots
  };
  float m_Slots[kNumSlots];
  float& operator[](uint32_t u) { return m_Slots[u]; }
  float operator[](uint32_t u) const { return m_Slots[u]; }
  // The key of a slot in the order the file is read; null for the slots
  // without a key.
  static const char* const kKeyNames[kNumSlots];
  static const uint8_t kReadOrder[];
  static const uint32_t kNumReadKeys;
};
static_assert(sizeof(AINodeScore) == 58 * 4);

struct AINode {
  float m_Radius;    // 120 for flight kinds, else 30
  float m_X, m_Y;    // world position, y up
  int32_t m_Parent;  // -1 for the start node
  uint32_t m_ParachutesUsed;
  uint32_t m_JetPacksUsed;
  int32_t m_Kind;  // AINodeKind of the move that reaches it; 24 for the start node
  float m_PathTime;
  float m_FlightTime;
  uint8_t m_ParachuteOpened;
  uint8_t m_SpareFlag;
  int32_t m_HazardFlags;  // 1 a test from here ended under water, 4 one fell
  uint32_t m_ProximityFlags;
  int32_t m_ProximityZarn;  // -1 none
  float m_ExplosionCloseness;
  float m_DrowningDanger;
  float m_FallingDanger;
  int32_t m_Building;          // 0 outside any building
  int32_t m_EnterableVehicle;  // -1 none
  int32_t m_VehicleIndex;      // -1 on foot
  float m_VehicleAngle;        // radians, 0 on foot
  float m_SpareScore;
  float m_TotalScore;
  AINodeScore m_Details;
  float m_AirControlTime;  // -1 none
  AINodeSlamTarget m_SlamTargets[4];
  uint32_t m_NumSlamTargets;
  uint8_t m_HeliGunClear;
  float m_VelocityX, m_VelocityY;
  int32_t m_Facing;  // 1 right, 0 left, 2 not recorded
  void Reset();
};

// A ring of queued tests: node index and kind, pushed one after the other.
struct AINodeTestQueue {
  static constexpr uint32_t kSize = 4096;
  int32_t m_Entries[kSize];
  uint32_t m_Head;
  int32_t m_Count;
  void Clear() {
    m_Head = 0;
    m_Count = 0;
  }
  bool IsEmpty() const { return m_Count <= 0; }
  void Push(int32_t iNode, int32_t iKind);
  void Pop(int32_t& iNode, int32_t& iKind);
};

class AINodeMan {
 public:
  enum Kind : int32_t {
    kWalkLeft = 0,
    kWalkRight,
    kJumpLeft,
    kJumpRight,
    kJumpLeft_MinTouch,
    kJumpLeft_MaxTouch,
    kJumpRight_MinTouch,
    kJumpRight_MaxTouch,
    kFlipLeft,
    kFlipRight,
    kEnterVehicle,
    kExitVehicle,
    kCruiseLeft,
    kCruiseRight,
    kGlideFwdLeft,
    kGlideFwdRight,
    kFlyStart,
    kFlyUp,
    kFlyUpBack,
    kFlyUpOn,
    kFlyBack,
    kFlyOn,
    kFlyDown,
    kFlyLand,
    kNone
  };
  // Proximity flags.
  enum : uint32_t {
    kProx_HealthCrate = 0x1,
    kProx_WeaponCrate = 0x2,
    kProx_UtilityCrate = 0x4,
    kProx_Mine = 0x8,
    kProx_Barrel = 0x10,
    kProx_Zarn = 0x20,
    kProx_MagnetOn = 0x40,
    kProx_MagnetOff = 0x80,
    kProx_Flames = 0x100,
    kProx_SentryGun = 0x200,
    kProx_CogCrate = 0x800,
    kProx_Dynamite = 0x1000,
    kProx_VehicleCrate = 0x4000,
    kProx_EmptyVehicle = 0x8000,
    kProx_OtherVehicle = 0x10000,
  };
  static constexpr uint32_t kMaxNodes = 160;
  static constexpr uint32_t kMaxVehicles = 54;
  static constexpr uint32_t kMaxFlyStartNodesCap = 8;
  static constexpr uint32_t kMaxFlyLandNodesCap = 16;
  static constexpr uint32_t kNumQueues = 14;
  static constexpr uint32_t kNumCPULevels = 5;
  static constexpr int32_t kInvalidAINodeID = -1;
  static constexpr int32_t kKind_None = kNone;
  static constexpr int32_t kKind_FlyStart = kFlyStart;
  static constexpr int32_t kKind_FlyLand = kFlyLand;
  static constexpr float kGroundRadius = 30.0f;
  static constexpr float kFlightRadius = 120.0f;
  static constexpr uint32_t kMaxZarns = 48;
  // Step limits of a search test's walk or cruise (on foot, in a vehicle);
  // a played move may take 20 more.
  static constexpr uint32_t kTestWalkStepLimit = 60;
  static constexpr uint32_t kTestCruiseStepLimit = 80;
  static constexpr uint32_t kWalkStepLimit = kTestWalkStepLimit + 20;
  static constexpr uint32_t kCruiseStepLimit = kTestCruiseStepLimit + 20;
  // Still steps after which a walk or a landing has arrived, and after
  // which a jump, flip, glide or vehicle exit has (0.6 s of steps).
  static constexpr uint32_t kWalkSettleSteps = 10;
  static const uint32_t kJumpSettleSteps;
  static constexpr const char* kCpuCharacterPath = "scripts:/Scripts/AI/CpuCharacter.txt";

  AINodeMan();
  // The tweaks from a tree instead of the file (tests, tools); null loads
  // nothing and leaves every tweak 0.
  explicit AINodeMan(const QebScript::Datum* pTweaks);
  ~AINodeMan();
  AINodeMan(const AINodeMan&) = delete;
  AINodeMan& operator=(const AINodeMan&) = delete;
  static AINodeMan* GetInstance() { return c_pTheInstance; }

  // Node 0 at the creature's position with its facing (no search); false
  // without a creature.
  bool BuildStartNode(Zarn* pZarn);
  // Empties the node table and the test queues.
  void Clear() {
    ResetTables();
    ClearQueues();
  }
  uint32_t GetNumNodes() const { return m_NumNodes; }
  // Places the current search refused because a sentry gun covers them.
  uint32_t GetNumSentryRefusals() const { return m_NumSentryRefusals; }
  // Whether the node is reached by gliding: a glide, or a flip that held
  // the glide once it came down (only a mech glides).
  bool IsGlideNode(int32_t iNode) const;
  // The nearest node on the path to iNode (itself included) that is
  // reached by gliding; -1 when the path never glides.
  int32_t FindGlideOnPath(int32_t iNode) const;
  // Glide nodes in the table.
  uint32_t CountGlideNodes() const;
  const AINode* GetNode(int32_t iNode) const;

  // --- the search ---
  uint32_t GetNumSearchJobs() const { return m_NumJobs; }
  AINodeSearchJob* GetSearchJob(uint32_t u) const { return u < m_NumJobs ? m_pJobs[u] : nullptr; }
  // The simulation ids that serve tests from on-foot nodes (A) and from
  // in-vehicle nodes (B), first and last.
  uint32_t GetSimRange(uint32_t u) const { return u < 4 ? m_SimRanges[u] : 0; }
  // Begins a search from a position; true when no test could be started.
  bool StartSearch(float x, float y, int32_t iEnterableVehicle, int32_t iVehicle, float fVehicleAngle,
                   float fMoveTimeLimit);
  // Advances the search; true when it has finished. -1 keeps the limit.
  bool UpdateSearch(float fMoveTimeLimit);
  // The node's index, or -1 when refused.
  int32_t AddNode(float x, float y, int32_t iParent, int32_t iKind, float fCost, float fAirControlTime,
                  uint32_t uFlags, int32_t iEnterableVehicle, int32_t iVehicle, float fVehicleAngle,
                  bool bParachuteOpened, bool bHeliGunClear, float fVelocityX, float fVelocityY,
                  int32_t iFacing, int32_t iSimID);
  void NextTest(int32_t& iNode, int32_t& iKind, int32_t iSimID);
  void QueueTest(int32_t iNode, int32_t iKind);
  bool IsFlightAllowed(int32_t iVehicle, int32_t iNode) const;
  uint32_t GetMaxFlyStartNodes() const;
  uint32_t GetMaxFlyLandNodes() const;
  bool IsNodeCovered(float x, float y, int32_t iVehicle, int32_t iKind) const;
  float GetLongestMoveTime() const;
  float GetMoveTimeLimit() const { return m_MoveTimeLimit; }
  uint32_t GetQueuedCount(uint32_t uSlot) const;

  // --- proximity and hazards ---
  void ScanProximity(float x, float y, float fRadius, bool bCrateRange, uint32_t& uFlags, int32_t& iZarn,
                     int32_t iSimID) const;
  // The proximity flag of one entity. `iMyAlliance` is the current team's
  // alliance, read from the match on the first crate and kept for the rest
  // of the scan; a scan starts it at kAllianceUnread.
  static constexpr int32_t kAllianceUnread = INT32_MIN;
  static uint32_t ClassifyProximityEntity(PhysicsEntity* pEntity, int32_t& iZarn, int32_t& iMyAlliance);
  void RecordTestHazards(uint32_t uNode, int32_t iFlags);

  // --- tweaks and scoring ---
  // The terms of a score details record that are not 0, as "Key value"
  // pairs for the log, cut to the buffer.
  static void FormatScoreDetails(const float* pDetails, char* pszOut, uint32_t uSize);
  void LoadNodeScoreTweaks(const QebScript::Datum* pRoot);
  const AINodeScore& GetTweaks(uint32_t uLevel) const {
    return m_Tweaks[uLevel < kNumCPULevels ? uLevel : 2];
  }
  // The record of the current team's CPU character.
  const AINodeScore& CurrentTweaks() const;
  float GetMoveThinkingSecs() const { return CurrentTweaks()[AINodeScore::kMoveThinkingSecs]; }
  float GetMoveThinkingSecsAfterCrate() const {
    return CurrentTweaks()[AINodeScore::kMoveThinkingSecsAfterCrate];
  }
  float GetMoveThinkingSecsAfterFirstShot() const {
    return CurrentTweaks()[AINodeScore::kMoveThinkingSecsAfterFirstShot];
  }
  float GetMechGlideMinDist() const { return CurrentTweaks()[AINodeScore::kMechGlideMinDist]; }
  float GetMechGlideMaxDist() const { return CurrentTweaks()[AINodeScore::kMechGlideMaxDist]; }
  float GetMechSlamMaxDist() const { return CurrentTweaks()[AINodeScore::kMechSlamMaxDist]; }
  void ScoreNodes();
  void ScoreQuickRetreat();
  void ScoreFullRetreat();
  void ScoreCrateWalk();
  void MarkExplosionCloseness();
  int32_t ChooseDestinationNode() const;
  // The node part of a shot scored by its launch node alone (node-scored
  // equipment): its breakdown, TotalNodeScore and fScore.
  void ScoreShotNode(AIShot& shot) const;
  // The creature-select terms of a creature.
  float ZarnSelectTerms(Zarn* k) const;
  // The unit of the current creature's team to play next.
  int32_t ChooseSwitchMember(Zarn* pZarn) const;
  // Node 0's terms that the quick retreat reads.
  float GetExplosionRiskScore(int32_t iNode) const;
  float GetGrenadeTrapRiskScore(int32_t iNode) const;
  // 1 - t / 480 with t the seconds until rising water reaches y (world);
  // 0 with no round clock, no rise, or more than 480 s to go.
  static float GetSuddenDeathRisk(float fY);
  // The mean overhead cover (0..1) of a creature of that height at (x, y).
  static float GetOverheadCover(float x, float y, int32_t iHeight);

  // --- what the move commands and the shot planner ask ---
  static bool IsFlightKind(int32_t iKind) { return iKind >= kFlyStart && iKind <= kFlyDown; }
  // Ground kinds: every kind but 12, 13 and the flights 16..22.
  static bool IsGroundKind(int32_t iKind) { return iKind != 12 && iKind != 13 && !IsFlightKind(iKind); }
  static float RadiusOfKind(int32_t iKind) { return IsFlightKind(iKind) ? kFlightRadius : kGroundRadius; }
  // 0 left, 1 right, 2 none.
  static int32_t DirectionOfKind(int32_t iKind);
  bool IsAtNode(int32_t iNode, float x, float y, int32_t iVehicle, int32_t iKind) const;
  int32_t GetParent(int32_t iNode) const;
  int32_t GetKind(int32_t iNode) const;
  int32_t GetVehicle(int32_t iNode) const;
  int32_t GetEnterableVehicle(int32_t iNode) const;
  float GetRadius(int32_t iNode) const;
  float GetPathTime(int32_t iNode) const;
  float GetFlightTime(int32_t iNode) const;
  float GetAirControlTime(int32_t iNode) const;
  uint32_t GetParachutesUsed(int32_t iNode) const;
  uint32_t GetJetPacksUsed(int32_t iNode) const;
  int32_t GetFacing(int32_t iNode) const;
  // 1 for an index outside the table: the move commands' range test.
  bool GetSpareFlag(int32_t iNode) const;
  bool IsGroundNode(int32_t iNode) const;
  int32_t GetVehicleFirstNode(int32_t iVehicle) const;
  bool CanFireFromNode(int32_t iNode, int32_t iEquip) const;
  // The height-gain term a node at height y earns with the vehicle (a
  // helicopter's; 0 for other kinds, or while an enemy could take it).
  float GetHelicopterHeightGainTerm(float y, int32_t iVehicle) const;
  int32_t GetLandingNodeFor(int32_t iNode) const;
  // The nearest ancestor-or-self of a kind, with the steps to it; -1 none.
  int32_t FindAncestorOfKind(int32_t iNode, int32_t iKind, uint32_t* pSteps) const;
  // The nearest ancestor that was in a vehicle other than the node's.
  int32_t FindOtherVehicleAncestor(int32_t iNode) const;
  // The child of iNode on the path to its descendant iDescendant; -1 none.
  int32_t GetChildOnPath(int32_t iNode, int32_t iDescendant) const;
  // The move count always rises; the still count rises while the creature
  // (or its vehicle) is settled and has not moved, and is 0 otherwise.
  static void UpdateStillCount(Zarn* pZarn, uint32_t& uStillCount, uint32_t& uMoveCount, float fDistSq);

  // --- creature-selection history ---
  void RecordSelection(int32_t iZarnIndex);
  void AgeSelectionHistory();
  void ClearSelectionHistory();
  float GetSelectionHistory(int32_t iZarnIndex) const;

  // Scoring of tests: the node tables as a search left them (for tests).
  void ResetTables();
  void ClearQueues();

 private:
  void Construct();
  bool IsPathFlown(int32_t iNode) const;
  void QueueFlightTests(int32_t iNode);
  void QueueVehicleTests(int32_t iNode);
  void QueueFootTests(int32_t iNode, int32_t iSimID);
  void ResetJobs();
  // Scoring terms (ScoreNodes and friends).
  void ProximityTerms(AINode& n, float fSuddenDeath, float fDrowning, float fFalling, float fCloseness,
                      const AINodeScore& T, Zarn* pMe) const;
  static void CrateTerms(AINode& n, uint32_t uFlags, const AINodeScore& T, Zarn* pMe, bool bAdd);
  static void PathTerms(AINode& n, const AINodeScore& T);
  void InfluenceDanger(AINode& n, const AINodeScore& T, Zarn* pMe) const;
  // Vehicle terms at (x, y) for a node's vehicle (-1 on foot): the damage
  // weak vehicles would do by blowing up, and an unsafe vehicle of its own.
  static void VehicleUnsafe(AINode& n, float x, float y, int32_t iVehicle, const AINodeScore& T, Zarn* pMe);
  // A helicopter's height gain; false when an enemy near a mobile vehicle
  // could take it (the occupant bonus is then cancelled).
  static bool FlyingVehicleHeightGain(AINode& n, float y, int32_t iVehicle, const AINodeScore& T, Zarn* pMe);
  // A sound vehicle's worth to its occupant.
  static void VehicleSafe(AINode& n, int32_t iVehicle, const AINodeScore& T);
  static void AddTerm(AINode& n, uint32_t uSlot, float f) {
    n.m_Details[uSlot] += f;
    n.m_TotalScore += f;
  }
  float ExplosionRiskOf(float x, float y) const;
  static void ClearScores(AINode& n);

  uint32_t m_NumNodes = 0;
  AINode m_Nodes[kMaxNodes];
  int32_t m_VehicleFirstNode[kMaxVehicles];
  uint32_t m_NumJetpackStartNodes = 0;
  int32_t m_JetpackStartNodes[kMaxFlyStartNodesCap];
  uint32_t m_NumFlyLandNodes = 0;
  // Places the search refused this pass because an enemy sentry gun would
  // fire there.
  uint32_t m_NumSentryRefusals = 0;
  // Nodes the current search reached on a mech's glide (the first is
  // reported).
  uint32_t m_NumGlideNodes = 0;
  int32_t m_FlyLandNodes[kMaxFlyLandNodesCap];
  AINodeTestQueue m_Queues[kNumQueues];
  uint32_t m_SimRanges[4] = {0, 0, 0, 0};
  float m_SearchStartTime = 0.0f;
  float m_MoveTimeLimit = -1.0f;
  AINodeScore m_Tweaks[kNumCPULevels];
  AINodeSearchJob** m_pJobs = nullptr;
  uint32_t m_NumJobs = 0;
  float m_SelectionHistory[kMaxZarns];
  static inline AINodeMan* c_pTheInstance = nullptr;
};
