// The shot planner of a computer-controlled turn.
//
// It tests candidate shots: a generator fills a shot record (equipment,
// launch node, facing, aim angle, power, fuse time, target), a shot test
// job plays it in its own AI simulation, the outcome is scored with the
// weights of the acting team's CPU character, and the scored shot is kept
// or dropped by the good, bad and sacrificial tables. When planning ends
// ChooseShot draws the shot to take from the top of the ranked good shots,
// and ApplyShotErrors spoils its aim and power as the character says.
//
// One per turn processor; everything runs on the logic thread inside the
// simulation manager's main update, except the simulation steps of the
// jobs, which may run on the game job pool.
//
// Files: AIShotMan.cpp (weights, targets, launch preparation),
// AIShotManTests.cpp (test jobs and shot simulation), AIShotManScore.cpp
// (scoring), AIShotManChoice.cpp (tables, choice and errors),
// AIShotManGenerators.cpp (candidate generators of the launched weapons),
// AIShotManNodeGenerators.cpp (the generators that walk the nodes).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "game/ai/AIShot.h"
#include "game/ai/AIShotSimData.h"
#include "game/gadgets/BaseGadget.h"
#include "game/vehicles/CraftingIngredients.h"

namespace QebScript {
class Datum;
}
class AIShotTestJob;
class AINodeMan;
class DestructibleEntity;
class GadgetMan;
class PhysicsEntity;
struct CollisionVec2;
struct ExplosionDesc;
class Zarn;

// A note of a computer team's riches on one turn: spent later to turn a
// chosen shot's equipment into a crafted variant at once.
struct AICraftingToken {
  int32_t m_Turn;
  int32_t m_Team;
  CraftingIngredients m_Ingredients;
};

class AIShotMan {
  static constexpr int32_t kNumEquip = 126;

 public:
  static constexpr uint32_t kNumCPULevels = 5;
  static constexpr uint32_t kMaxTargets = 26;
  static constexpr uint32_t kMaxGoodShots = 16;
  static constexpr const char* kCpuCharacterPath = "scripts:/Scripts/AI/CpuCharacter.txt";
  enum TurnState : int32_t { kFirstShot = 0, kNextShot = 1, kFinalShot = 2, kRetreat = 3 };
  // Generator constants.
  static constexpr uint32_t kBazookaAttempts = 1000;
  static constexpr float kFixedAngleReach = 3.0f * 200.0f;
  static constexpr uint32_t kGrenadeAttempts = 100;
  static constexpr float kBunkerBusterSafety = 1.2f;
  static constexpr float kDigSnapTolerance = 5.0f;
  static constexpr float kGunHitTolerance = 9604.0f;  // squared: 98 units
  static constexpr float kMagnetAvoidRadius = 100.0f;
  // A placement without the payload manager's test needs land this close
  // below the point; a teleport tries this many random destinations.
  static constexpr float kPlaceDropReach = 30.0f;
  static constexpr uint32_t kTeleportTries = 16;
  // An animal flying as a point walks this far a step, for at most this
  // long when it has neither run time nor fuse.
  static constexpr float kAnimalWalkStep = 1.0f;
  static constexpr float kAnimalWalkSecs = 3.0f;
  // The fire sequence of a watched gadget.
  static constexpr uint32_t kRespondSteps = 200;
  static constexpr uint32_t kCompleteSteps = 100;
  static constexpr float kStep = 1.0f / 60.0f;
  // The helicopter gun's spread: an angle and a box about the launch point.
  static constexpr float kHeliSpreadAngle = 10.0f;
  static constexpr float kHeliSpreadX = 200.0f, kHeliSpreadY = 150.0f;

  struct Target {
    Zarn* m_pZarn;
    float m_X, m_Y;
  };

  // Loads the CPU characters' weights from their file; the jobs come from
  // the shot mode's simulation count (at least one).
  AIShotMan();
  // Without the file (every weight 0), with the given number of jobs.
  AIShotMan(bool bLoadFile, uint32_t uNumJobs);
  ~AIShotMan();
  AIShotMan(const AIShotMan&) = delete;
  AIShotMan& operator=(const AIShotMan&) = delete;
  static AIShotMan* GetInstance() { return c_pTheInstance; }
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  // --- CPU character weights ---
  // From a loaded tree; a tree with fewer than five blocks is reported and
  // the missing levels keep 0 (never read out of range).
  void LoadShotScoreTweaks(const QebScript::Datum* pRoot);
  const AIShotScore& GetCPUScore(uint32_t uLevel) const {
    return m_CPUScore[uLevel < kNumCPULevels ? uLevel : 2];
  }
  AIShotScore& EditCPUScore(uint32_t uLevel) { return m_CPUScore[uLevel < kNumCPULevels ? uLevel : 2]; }
  // The record of the acting team's CPU character.
  const AIShotScore& CurrentTweaks() const;
  uint32_t GetCurrentCPULevel() const;
  float GetMaxShotTestingTimeSeconds() const { return CurrentTweaks().MaxShotTestingTimeSeconds; }
  float GetTimeOutSecsLeft() const { return CurrentTweaks().TimeOutSecsLeft; }

  // --- turn state, nodes and targets ---
  int32_t GetTurnState() const { return m_TurnState; }
  void SetTurnState(int32_t i) { m_TurnState = i; }
  // The nodes the candidates are fired from (the processor's node planner).
  void SetNodeMan(AINodeMan* pNodes) { m_pNodes = pNodes; }
  AINodeMan* GetNodeMan() const { return m_pNodes; }
  bool BuildTargets(Zarn* pZarn);
  uint32_t GetNumTargets() const { return m_NumTargets; }
  void GetTargetPosition(uint32_t uTargetId, float& x, float& y) const;
  float GetTargetWidth(uint32_t uTargetId) const;
  int32_t GetTargetZarnIndex(uint32_t uTargetId) const;
  Zarn* GetTargetZarn(uint32_t uTargetId) const;
  bool FindNearestTarget(float x, float y, float& fDist, float fMaxDist) const;
  // The first target in the table within the distance with no land on the
  // line from the point; fDist is 0 when there is none.
  bool FindVisibleTarget(float x, float y, float& fDist, float fMaxDist) const;

  // --- launch preparation ---
  void ResetShot(AIShot& shot) const { shot.Reset(); }
  void AssignShotID(AIShot& shot) { shot.uShotID = m_NextShotID++; }
  int32_t GetShotsAssigned() const { return m_NextShotID; }
  bool ChooseLaunchNode(int32_t iSimID, AIShot& shot, int32_t iNode, int32_t iFacing);
  static bool CanMoveBeforeShot(int32_t iEquip);
  // The creature's "CanWalk" entry of the match set-up (true without one).
  static bool CanZarnWalk(Zarn* pZarn);
  void PlacePhantomForShot(int32_t iSimID, AIShot& shot);
  // Puts the simulation's phantom shooter back where the shot left from
  // (the simulation data's launch position), at rest: while payloads fly
  // and what they left runs on, the shooter is measured there. A phantom
  // seated in a vehicle stays with it; a live creature is never moved.
  static void ReturnPhantomToLaunch(const AIShotSimData& simData);
  // Where the shooter stands in the simulation (its phantom), or the live
  // creature for the real world; false without either.
  static bool GetShooterPosition(int32_t iSimID, float& x, float& y);
  float GetFuseTime(int32_t iEquip);
  void PickAimAngleInWedge(AIShot& shot);
  bool SolvePowerForTarget(AIShot& shot, int32_t iSimID);
  bool AimGunAtTarget(AIShot& shot, int32_t iSimID);
  // Reads the equipment's first wedge into the shot; false without one.
  static bool ReadWedge(AIShot& shot);
  // The muzzle offset for the shot's facing and aim.
  static void ComputeLaunchOffset(AIShot& shot);

  // --- shot tests (AIShotManTests.cpp) ---
  // The generators' cursors and the tests-started counter as a test pass
  // begins.
  void ResetTestCursors();
  bool StartEquipmentTest(int32_t iEquip);
  bool UpdateEquipmentTest(int32_t iEquip, bool bStartMore);
  bool UpdateShotTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool UpdateShotSimulation(AIShotSimData& simData, AIShot& shot);
  bool SimulateWeaponPayloads(AIShotSimData* pSimData, AIShot* pShot);
  // Drops the shot's bullets into the simulation's payload pools; false
  // when the kind has no pooled payloads there (it then flies as a point).
  bool LaunchPooledPayloads(AIShotSimData& simData, AIShot& shot);
  // The point flight of a kind without a payload class: under gravity and
  // wind, exploding on land, on a creature or at its fuse.
  static void LaunchPointPayload(AIShotSimData& simData, const AIShot& shot);
  static bool StepPointPayload(AIShotSimData& simData);
  // An explosion of a shot simulation (the explosion manager's simulation
  // hook passes every one here): its clearance and the creatures it hurts,
  // recorded in the data of the test whose payloads set it off.
  void RecordSimulationExplosion(const ExplosionDesc& explosion);
  bool UpdateChainedSim(AIShotSimData* pSimData);
  // The shot's lethal results in its simulation: each recorded entity its
  // damage destroyed is gone there, and an oil drum goes off (its blast
  // recorded in turn). Inside the main update only.
  void ApplyLethalResults(AIShotSimData& simData);
  void StartPayloadSimulation(AIShotSimData& simData, AIShot& shot);
  // Resets the simulation data (keeping its id) and copies the shot's
  // launch values into it.
  static void CopyShotIntoSimData(AIShotSimData& simData, const AIShot& shot);
  void LimitShotJobUpdates(int32_t iSimID, int32_t iEquip);
  void RecordExplosionClearance(const ExplosionDesc& explosion);
  void RecordAffectedEntity(const ExplosionDesc& explosion, DestructibleEntity* pEntity, float fDamage);
  // A gadget's blow in a shot simulation reached the entity (the gadgets'
  // hook): recorded with the damage and push the blow gives at its
  // distance, a phantom standing for its live creature.
  static void RecordGadgetHit(PhysicsEntity* pEntity, const ExplosionDesc& hit);
  // Direct damage an entity was given inside a shot simulation (the
  // physics entities' hook: a laser strike's beam, a battery's shock):
  // recorded with the whole damage the record carries, without push.
  static void RecordDirectDamage(PhysicsEntity* pEntity, const ExplosionDesc& damage);
  // The explosion's clearance to the shooter and its friends, into the data.
  static void RecordClearanceInto(AIShotSimData& simData, const ExplosionDesc& explosion);
  // The explosion applied in the simulation: its clearance, and every
  // creature in range recorded with the shock damage it would take.
  // A gadget's own explosion spares its owner (bSpareShooter).
  static void ExplodeInto(AIShotSimData& simData, const ExplosionDesc& explosion, bool bSpareShooter = false);
  // The explosion of a gun's or melee weapon's hit at a world point: the
  // equipment's explosion with the values its gadget block gives instead.
  static ExplosionDesc GadgetExplosionAt(int32_t iEquip, int32_t iSimID, float x, float y);
  // The bullets after a gun's first hit, spaced along its direction
  // through the land (none without a recorded hit): each is a bullet hit
  // of the equipment that the simulation's gadget manager applies.
  static void ApplyExtraBullets(AIShotSimData& simData);

  // Told by the gadget a shot simulation fires: responded (slot 0: it
  // deployed or fired) and completed (slot 1). The flags change only while
  // the simulation manager is in its main update.
  class SimulationWatcher : public GadgetWatcher {
   public:
    void OnDeployed() override { Set(0); }
    void OnCompleted() override { Set(1); }
    void Clear() {
      m_Flags[0] = m_Flags[1] = m_Flags[2] = 0;
      m_FireSteps = 0;
    }
    bool HasResponded() const { return m_Flags[0] != 0; }
    bool HasCompleted() const { return m_Flags[1] != 0; }
    uint32_t m_FireSteps = 0;

   private:
    void Set(uint32_t uSlot);
    uint8_t m_Flags[3] = {0, 0, 0};
  };
  // The shot's equipment in the phantom's hand on the simulation's gadget
  // manager, put away and selected afresh; with bAim aimed at the shot's
  // angle (the angle the aim helper then reports goes back into the shot).
  // False without that gadget manager or when it cannot be selected.
  bool SelectShotGadget(int32_t iSimID, AIShot& shot, bool bAim = true);
  // The fire press of a gun, melee or air-raid test on the simulation's
  // gadget: pressed until the gadget responds (at most kRespondSteps
  // steps), released, then stepped until it completes (at most
  // kCompleteSteps more). A gadget that hangs is given up with the
  // generator's warning; true when it completed.
  bool RunFireSequence(AIShotSimData& simData, const AIShot& shot, const char* pszGenerator);
  const SimulationWatcher& GetSimulationWatcher() const { return m_Watcher; }
  // Candidates whose gadget fired in a simulation, and those that hanged,
  // since the planner was made.
  uint32_t GetGadgetFireTests() const { return m_GadgetFireTests; }
  uint32_t GetGadgetFireHangs() const { return m_GadgetFireHangs; }
  // Melee blows beside an enemy that the weapon reached at their aim, and
  // those it did not (refused), since the planner was made.
  uint32_t GetMeleeBlowsInReach() const { return m_MeleeInReach; }
  uint32_t GetMeleeBlowsOutOfReach() const { return m_MeleeOutOfReach; }
  // Melee candidates refused because the phantom could not deploy the
  // weapon where it stands (a bat is swung only from the ground).
  uint32_t GetMeleeBlowsUnswung() const { return m_MeleeUnswung; }
  // Candidates scored with objects they hit, since the planner was made.
  uint32_t GetObjectScoredTests() const { return m_ObjectScoredTests; }
  // Oil drums set off and crates burst open in the simulations by the
  // candidates' lethal results, since the planner was made.
  uint32_t GetDrumsSetOff() const { return m_DrumsSetOff; }
  uint32_t GetCratesBurst() const { return m_CratesBurst; }
  // Creatures, vehicles, sentry guns and electromagnets destroyed in the
  // simulations whose own blast went off there, since the planner was made.
  uint32_t GetUnitsBlasted() const { return m_UnitsBlasted; }
  uint32_t GetNumJobs() const { return m_NumJobs; }
  // Creatures a candidate blasted away and followed, and those of them that
  // came to rest elsewhere, since the planner was made.
  uint32_t GetBlastTestsStarted() const { return m_BlastTestsStarted; }
  uint32_t GetBlastedMoved() const { return m_BlastedMoved.load(std::memory_order_relaxed); }
  AIShotTestJob* GetJob(uint32_t u) const { return u < m_NumJobs ? m_pJobs[u] : nullptr; }
  uint32_t GetTestsStarted() const { return m_TestsStarted; }
  AIShotSimData* FindSimData(int32_t iSimID) const;

  // --- candidate generators (AIShotManGenerators.cpp) ---
  bool StartShotTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextBazookaTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextGrenadeTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextBunkerBusterTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextDonkeyTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextHomingTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  // (AIShotManNodeGenerators.cpp: the groups that walk the movement nodes.)
  bool StartNextGunTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextMeleeEquipTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextPlacedExplosiveTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextAirRaidTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextRagnavorTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextSkipGoTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextZarnSelectTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextSentryGunTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextElectromagnetTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextAnimalTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextTeleportTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  bool StartNextBlowTorchTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot);
  // One dig from the node to that side: scored by its node and offered when
  // a tunnel there stays in land; true when it was offered.
  bool TestDigDirection(int32_t iEquip, AIShotSimData& simData, AIShot& shot, int32_t iFacing, int32_t iNode);
  // The end of a melee pass: the log notes its blows beside an enemy, in
  // and out of the weapon's reach (once, whichever job meets the end).
  void LogMeleePass(int32_t iEquip);
  // A random free place on the land that is safer from sudden death and
  // away from the phantom; true when none was found.
  bool FindTeleportDestination(AIShotSimData& simData, float (&afPoint)[2]);
  // Whether the phantom would stand free at the world point (its physics'
  // free-position test; without physics, a box of the size free of land).
  static bool IsPhantomFreeAt(Zarn* pPhantom, float x, float y, const CollisionVec2& size);
  // Whether the equipment's payload may be set down at the world point.
  static bool CanPlacePayload(int32_t iEquip, float x, float y);
  // Ragnavor and skip go: a failing node ends the first, not the second.
  bool StartNextNodeScoredTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot, bool bFailureEnds);
  bool UpdateAirRaidSimulation(AIShotSimData& simData, AIShot& shot);
  // The gun's reach: "DirectFireMaxRange" of its gadget (0 when absent or
  // not above 0).
  static float GetGunMaxRange(int32_t iEquip);
  // The distance along the unit direction from the launch point to the
  // first creature, object or land the gun's ray meets in the simulation,
  // or -1 within its reach.
  static float GetGunHitDistance(int32_t iEquip, int32_t iSimID, float x, float y, float dx, float dy);
  // Melee: the centre of the weapon's strike area for a creature at
  // (x, y) facing that way, and its half extents.
  static void GetStrikePoint(int32_t iEquip, float x, float y, int32_t iFacing, float& sx, float& sy);
  static void GetStrikeSize(int32_t iEquip, float& w, float& h);
  // The strike area of the shot's melee weapon from its launch position
  // and facing: the weapon held by the simulation's phantom gives its own
  // (turned with its aim); otherwise the data's plain offset and size.
  static void GetShotStrikeArea(int32_t iSimID, const AIShot& shot, float& sx, float& sy, float& w, float& h);
  // Whether the simulation's phantom, placed for the shot with the weapon
  // in its hand, moves as the weapon allows for a deployment (on the
  // ground unless it may be used in the air); true where no simulation
  // holds the weapon.
  static bool CanPhantomDeployShotGadget(int32_t iSimID, const AIShot& shot);
  // Solid land straight above the point, up to the first 2048 units.
  static float GetLandThickness(float x, float y);
  // Whether this build can generate candidates of the equipment.
  static bool IsTestableEquip(int32_t iEquip);

  // --- scoring (AIShotManScore.cpp) ---
  void ScoreShot(AIShotSimData& simData, AIShot& shot, bool bNoStore);
  float DamageBonus(AIShot& shot, float fValue, bool bFriendly, Zarn* pZarn, Zarn* pFirstEnemy);
  // A sentry gun placed at the launch position: half its weight, and its
  // weight again for each enemy in its sight (the facing turns to the last).
  float SentryGunTerm(AIShot& shot, const AIShotScore& T) const;
  // An electromagnet at the impact: the creatures within its reach, all
  // enemies or all friends (its polarity follows); 0 under water or beside
  // another magnet.
  float ElectromagnetTerm(AIShot& shot, const AIShotScore& T) const;
  static constexpr float kMagnetReach = 200.0f;
  static constexpr float kMagnetNeighbourRadius = 120.0f;
  // Where a blasted creature ends, the mine field looked for around it.
  static constexpr float kMinefieldRadius = 60.0f;

  // The equipment values scoring reads, from its data on first use (the
  // data does not change while a planner lives).
  struct EquipScoring {
    bool m_Read;
    float m_ExplosionRange;
    float m_CloseRangeDanger;    // "AICloseRangeDanger", 1 when absent
    float m_Unpredictability;    // "AIUnpredictabilityMultiplier", 1 when absent
    float m_DirectFireMaxRange;  // 0 when absent
    float m_BoreDist;            // 0 when absent
  };
  const EquipScoring& GetEquipScoring(int32_t iEquip);

  // --- tables, choice and errors (AIShotManChoice.cpp) ---
  bool AddShotResult(const AIShot& shot);
  void ChooseShot(bool bDebug);
  void ApplyShotErrors(AIShot& shot);
  void AddPowerError(AIShot& shot);
  void AddAimError(AIShot& shot);
  bool HaveEnoughGoodShots() const;
  float GetAverageGoodScore() const;
  bool NoShotsFound() const;
  void ResetShots();
  bool IsEquipInGoodShots(int32_t iEquip) const;
  const AIShot* GetGoodShots() const { return m_GoodShots; }
  uint32_t GetNumGoodShots() const { return m_uNumGoodShots; }
  int32_t GetChosenShotIndex() const { return m_ChosenShotIndex; }
  int32_t GetBestGoodShotIndex() const { return m_BestGoodShotIndex; }
  int32_t GetWorstGoodShotIndex() const { return m_WorstGoodShotIndex; }
  AIShot* GetSelectedShot() const { return m_pSelectedShot; }
  const AIShot& GetLastChosenShot() const { return m_LastChosenShot; }
  void ForgetLastChosenShot() { m_LastChosenShot.Reset(); }
  // The crafting tokens are the computer teams' memory of the round, kept
  // outside the snapshot: a restarted round starts without them.
  void ForgetCraftingTokens() {
    m_CraftingTokens.clear();
    m_CraftingTokensBackup.clear();
    m_bCraftingTokenUsed = false;
  }
  const AIShot& GetBestBadShot() const { return m_BestBadShot; }
  const AIShot& GetBestSacrificialShot() const { return m_BestSacrificialShot; }
  int32_t GetChosenMeleeNode() const;
  // --- crafting (AIShotManCrafting.cpp) ---
  // At a computer turn's start: dismantle, craft a missing priority weapon
  // or save a token.
  void PerformCrafting(int32_t iTeam);
  // Spends a token to turn the chosen shot's equipment into a variant.
  void ChooseCraftedVariant(AIShot* pShot);
  // Crafts the selected shot's variant at once, as it is selected.
  void CraftSelectedShotVariant();
  // A redone plan gives back the token its abandoned plan spent.
  void ResetCrafting();
  const std::vector<AICraftingToken>& GetCraftingTokens() const { return m_CraftingTokens; }
  void SetCraftingTokens(const std::vector<AICraftingToken>& tokens) { m_CraftingTokens = tokens; }
  bool IsCraftingTokenUsed() const { return m_bCraftingTokenUsed; }
  void SetDebugCrafting(bool bOn) { m_bDebugCrafting = bOn; }
  // The equipment the shot commands last put in the creature's hand.
  void SetEquipInHand(int32_t iEquip) { m_EquipInHand = iEquip; }
  int32_t GetEquipInHand() const { return m_EquipInHand; }

 private:
  // The AI random stream (0 and a report without the influence map).
  static uint32_t RandomInt();
  static float RandomFloat();
  // Whether the stream's next draw exists at all (tests run without it).
  void FireSequenceStep(AIShotSimData& simData);
  bool IsCavern() const;
  // Starts the job's next candidate; candidates that are complete at once
  // (scored by their node, or needing no simulation) are scored and the job
  // goes on to the next. True when the generator has no candidate left.
  bool StartNextCandidate(int32_t iEquip, uint32_t uJob);
  // The end of an equipment's test pass: the log notes the candidates whose
  // gadget fired in the simulations.
  void EndTestPass(int32_t iEquip);
  // A fired gadget that hanged: the generator's warning (waiting to
  // "respond" or "complete"), its presses let go and the watcher detached;
  // answers false.
  bool GiveUpFireSequence(const char* pszGenerator, const AIShot& shot, GadgetMan* pGadgets, const char* pszWhile);

  AIShotScore m_CPUScore[kNumCPULevels];
  EquipScoring m_EquipScoring[kNumEquip];
  int32_t m_TurnState = kFirstShot;
  AINodeMan* m_pNodes = nullptr;
  uint32_t m_NumTargets = 0;
  Target m_Targets[kMaxTargets];
  int32_t m_TargetCursor = -1;
  int32_t m_StrikeToggle = 0;
  int32_t m_C2 = 0;
  int32_t m_SlamCursor = -1;
  uint32_t m_TestsStarted = 0;
  uint32_t m_BlastTestsStarted = 0;
  SimulationWatcher m_Watcher;
  uint32_t m_GadgetFireTests = 0;
  uint32_t m_GadgetFireHangs = 0;
  uint32_t m_PassGadgetFires = 0;  // the counts as the test pass began
  uint32_t m_PassGadgetHangs = 0;
  // Candidates scored with objects they hit (oil drums, crates, sentry
  uint32_t m_MeleeInReach = 0;
  uint32_t m_MeleeOutOfReach = 0;
  uint32_t m_MeleeUnswung = 0;
  uint32_t m_LoggedMeleeInReach = 0;  // the counts the log last reported
  uint32_t m_LoggedMeleeOutOfReach = 0;
  uint32_t m_LoggedMeleeUnswung = 0;
  // guns, occupied vehicles), and the count as the test pass began.
  uint32_t m_ObjectScoredTests = 0;
  uint32_t m_PassObjectScored = 0;
  // Destroyed objects gone off in the simulations, and the counts as the
  // test pass began.
  uint32_t m_DrumsSetOff = 0;
  uint32_t m_CratesBurst = 0;
  uint32_t m_PassDrumsSetOff = 0;
  uint32_t m_PassCratesBurst = 0;
  uint32_t m_UnitsBlasted = 0;
  uint32_t m_PassUnitsBlasted = 0;
  std::atomic<uint32_t> m_BlastedMoved{0};  // counted on the job threads
  float m_ShotTestStartTime = 0.0f;
  int32_t m_NextShotID = 0;
  uint32_t m_NumJobs = 0;
  AIShotTestJob** m_pJobs = nullptr;
  // The last candidate of a job whose test completed at once.
  AIShot m_KeptShot;
  AIShotSimData m_KeptSimData;

  AIShot m_GoodShots[kMaxGoodShots];
  uint32_t m_uNumGoodShots = 0;
  int32_t m_WorstGoodShotIndex = 0;
  int32_t m_BestGoodShotIndex = 0;
  int32_t m_ChosenShotIndex = -1;
  AIShot* m_pSelectedShot = nullptr;
  int32_t m_CandidateList[kMaxGoodShots];
  AIShot m_BestSacrificialShot;
  AIShot m_BestBadShot;
  AIShot m_LastChosenShot;
  int32_t m_EquipInHand = 35;
  bool m_bDebugCrafting = false;  // "AIDebugCrafting"
  std::vector<AICraftingToken> m_CraftingTokens;
  std::vector<AICraftingToken> m_CraftingTokensBackup;
  bool m_bCraftingTokenUsed = false;
  static inline AIShotMan* c_pTheInstance = nullptr;
};
