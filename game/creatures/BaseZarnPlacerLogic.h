// The creature placer: puts the creatures of a round onto the landscape.
//
// Each creature's match set-up names how it is placed: 0 at its given
// position, 1 automatically (the landscape manager's placement search,
// with a random fall-back), 2 teleported in at the start of the round, 3
// and above not by the placer. The round logic starts the static placement
// (modes 0 and 1, and mode 2's suspension), which runs on the placer's next
// logic update, waits for it, and later starts the teleport placement.
//
// Teleport placement runs one mini-turn per creature still to place, team
// by team in turn order: a hot seat, a timed targeting with the placer's
// own target cursor (a computer team's creature, a cancelled cursor or a
// clock that runs out gets an automatic spot), a wait, then the damage and
// deaths the arrival caused are settled before the next one.
#pragma once

#include <cstdint>

#include "game/gadgets/TargetHelper.h"
#include "game/input/PropertyInput.h"
#include "game/tasktree/BaseEntity.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class Zarn;
struct XVector2f;
class TargetHelper;
namespace QebScript {
class Datum;
}

class BaseZarnPlacerLogic : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseZarnPlacerLogic, XEntityClass)

 public:
  static constexpr uint32_t kMaxZarns = 48;
  enum PlacementMode : uint32_t {
    kMode_Position = 0,
    kMode_Automatic = 1,
    kMode_Teleport = 2,
    kMode_NotPlaced = 3
  };
  enum MainState : uint32_t {
    kMain_Start = 0,
    kMain_Waiting = 1,
    kMain_StaticRequested = 2,
    kMain_StaticComplete = 3,
    kMain_Teleport = 4,
    kMain_Idle = 5
  };
  // Searches of a round that may find nothing before every further
  // automatic placement takes the random method.
  static constexpr uint32_t kMaxFailedSearches = 99;
  // Spots refused near sentry guns before the random method is taken.
  static constexpr uint32_t kMaxSentryRejections = 50;

  enum TeleportState : uint32_t {
    kTeleport_Idle = 0,
    kTeleport_Load = 1,
    kTeleport_StartHotSeat = 2,
    kTeleport_HotSeat = 3,
    kTeleport_Placing = 4,
    kTeleport_Wait = 5,
    kTeleport_Damage = 6,
    kTeleport_Deaths = 7,
    kTeleport_Calm = 8,
    kTeleport_Delay = 9,
    kTeleport_Next = 10,
    kTeleport_Finish = 11,
    kNumTeleportStates = 12
  };
  // The placement inputs (bound to "TargetSelect", "TargetLeftRight",
  // "TargetUpDown", "TargetUp", "TargetDown", "TargetLeft", "TargetRight").
  static constexpr int32_t kNumInputs = 7;
  using InputBlock = PropertyInput<kNumInputs>;
  static constexpr const char* kInputKey = "BaseZarnPlacerLogic";
  static constexpr const char* kHelperPath = "scripts:/scripts/TeleportInHelper.txt";
  // Seconds after an automatic teleport before the damage is settled, and
  // after the arrival has calmed before the next creature.
  static constexpr float kAutoPlacedWait = 2.5f;
  static constexpr float kCalmDelay = 2.0f;
  // Tries at finding the next team with a creature still to teleport.
  static constexpr uint32_t kMaxTurnSearches = 101;
  struct Data {
    InputBlock m_Input;
    uint32_t m_MainState;
    uint32_t m_TeleportState;
    uint8_t m_bComputerTeam;
    uint8_t m_Pad0[3];
    uint32_t m_uNumZarnsToPlace;
    int32_t m_DeadZarn;
    float m_AutoSpot[2];
    float m_WaitDeadline;
    uint8_t m_bFlushInput;
    uint8_t m_Pad1[3];
    float m_SettleLimit;
    float m_SettleTimer;
    uint8_t m_Teleported[kMaxZarns];
    uint32_t m_FailedSearches;
    float m_DelayDeadline;
  };
  static_assert(sizeof(Data) == 164, "the placer's block is 164 bytes");
  static constexpr uint32_t kOwnDataSize = sizeof(Data);

  // The helper data's clocks; a value that is missing, not a number,
  // negative or above kMaxHelperTime takes its default.
  struct HelperTimes {
    float m_HotSeat = 5.0f;
    float m_Allowed = 15.0f;
  };
  static constexpr float kMaxHelperTime = 600.0f;
  static HelperTimes ReadHelperTimes(const QebScript::Datum* pTree);

  BaseZarnPlacerLogic();
  ~BaseZarnPlacerLogic() override;
  static BaseZarnPlacerLogic* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override;
  void PostRestoreSnapshot() override;
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it: a quiet one keeps its
  // per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  void StartStaticPlacement();
  bool IsStaticPlacementComplete() const { return m_Ld.m_MainState == kMain_StaticComplete; }
  // The round asked for the static placement, which has not run yet.
  bool IsStaticPlacementPending() const { return m_Ld.m_MainState == kMain_StaticRequested; }
  void StartTeleportPlacement();
  bool IsTeleportPlacementDone() const { return m_Ld.m_TeleportState == 0 || m_Ld.m_TeleportState == 11; }
  // Whether the creature HUD shows in a teleport state: outside the
  // placement turns (idle, waiting for the load, finished).
  static bool IsHUDShownIn(uint32_t uTeleportState);

  // Places the creature by the landscape's search (the random method after
  // too many failures); the spot (world) on success.
  bool PlaceZarn(Zarn& zarn, bool bTeleportEffect, bool bNeedGround, CollisionVec2& spotOut);
  bool PlaceZarnRandomly(Zarn& zarn, bool bTeleportEffect, bool bNeedGround, CollisionVec2& spotOut);
  // One creature of the static placement by its mode (0 at the position, 1
  // by search, 2 suspended until its teleport, others left alone); once
  // bStopped is set (a mode-1 creature could not be placed) it is suspended.
  void PlaceStatic(Zarn& zarn, uint32_t uMode, const XVector2f& position, bool& bStopped);

  // Which GUI users may drive the placement turn: the turn node is the
  // placing team's (every user's for a player team), the crate manager's
  // the placing team's user, the game and camera nodes everyone's.
  void SetupTurnNodeUserMask();
  // The cursor's judgement of a world point: not on an entity, and not in a
  // building unless the creature's side holds it.
  bool IsTargetValid(float fX, float fY) const;
  // One logical GUI event into the placement inputs.
  void OnGuiInput(const LogicalGuiInput::Event& rEvent);

  const Data& GetData() const { return m_Ld; }
  TargetHelper* GetTargetHelper() const { return m_pTargetHelper; }
  const HelperTimes& GetHelperTimes() const { return m_Times; }
  uint32_t GetNumZarnsToPlace() const { return m_Ld.m_uNumZarnsToPlace; }
  uint32_t GetFailedSearches() const { return m_Ld.m_FailedSearches; }
  // The seed draws StartStaticPlacement made.
  uint32_t GetDrawsMade() const { return m_uDraws; }

 private:
  void RunStaticPlacement();
  void PlaceAtSpecifiedPosition(Zarn& zarn, const XVector2f& position);
  void FinishPlacement(Zarn& zarn, uint32_t uTeam, uint32_t uUnit);
  void ShowTeleportEffect(const CollisionVec2& spot) const;
  void BlastHole(float x, float y) const;
  void TeleportStep();
  void RunTeleportState();
  void SetTeleportState(uint32_t uState);
  void ChooseNextZarn();
  void LoadHelperData();
  void StartHotSeat();
  void RunHotSeat();
  void RunPlacing();
  // A computer team's creature, a cancelled cursor or a clock that ran out.
  void PlaceCurrentAutomatically();
  void Settle();
  bool AnyInputEdge() const;
  Zarn* CurrentZarn() const;
  static bool OnPlacerGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  class TargetCallback : public TargetHelperCallback {
   public:
    explicit TargetCallback(BaseZarnPlacerLogic* pOwner) : m_pOwner(pOwner) {}
    bool IsValidTarget(float fX, float fY) override { return m_pOwner->IsTargetValid(fX, fY); }

   private:
    BaseZarnPlacerLogic* m_pOwner;
  };
  static bool StartsHidden(const Zarn& zarn);
  // Clears the unit's availability (its takes-turns flag) in the team logic.
  static void MakeUnavailable(Zarn& zarn);

  Data m_Ld;
  float m_fCheckDistance = 150.0f;
  uint32_t m_uDraws = 0;
  TargetCallback m_Callback{this};
  TargetHelper* m_pTargetHelper = nullptr;  // a child: the task tree holds it
  QebPtr<QebScript::Datum> m_pHelperTree;
  HelperTimes m_Times;
  bool m_bLinkRegistered = false;
  float m_fNow = 0.0f;  // the logical time of the update
  static inline BaseZarnPlacerLogic* c_pTheInstance = nullptr;
};
