// The creature placer: puts the creatures of a round onto the landscape.
//
// Each creature's match set-up names how it is placed: 0 at its given
// position, 1 automatically (the landscape manager's placement search,
// with a random fall-back), 2 teleported in at the start of the round, 3
// and above not by the placer. The round logic starts the static placement
// (modes 0 and 1, and mode 2's suspension), which runs on the placer's next
// logic update, waits for it, and later starts the teleport placement.
//
// Teleport placement here places each mode-2 creature automatically, as
// for a computer team; the players' targeting turns (hot seat, target
// cursor, settling of damage between them) are not built: that least form
// is named once at start-up.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/XEntityClass.h"

class Zarn;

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

  // The placement inputs, as the logical GUI input drives them.
  struct InputBlock {
    float m_Values[7];
    float m_Defaults[7];
    uint8_t m_States[7];
    uint8_t m_EnableMask;
  };
  static_assert(sizeof(InputBlock) == 64);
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

  static constexpr const char* kLeastFormLine =
      "BaseZarnPlacerLogic: least form, teleported creatures are placed automatically at the round's start: "
      "no "
      "hot seat or target cursor for the players";
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  BaseZarnPlacerLogic();
  ~BaseZarnPlacerLogic() override;
  static BaseZarnPlacerLogic* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;
  TASK_DECLARE_LOGICAL_DATA()

  void StartStaticPlacement();
  bool IsStaticPlacementComplete() const { return m_Ld.m_MainState == kMain_StaticComplete; }
  void StartTeleportPlacement();
  bool IsTeleportPlacementDone() const { return m_Ld.m_TeleportState == 0 || m_Ld.m_TeleportState == 11; }

  // Places the creature by the landscape's search (the random method after
  // too many failures); the spot (world) on success.
  bool PlaceZarn(Zarn& zarn, bool bTeleportEffect, bool bNeedGround, CollisionVec2& spotOut);
  bool PlaceZarnRandomly(Zarn& zarn, bool bTeleportEffect, bool bNeedGround, CollisionVec2& spotOut);

  const Data& GetData() const { return m_Ld; }
  uint32_t GetNumZarnsToPlace() const { return m_Ld.m_uNumZarnsToPlace; }
  uint32_t GetFailedSearches() const { return m_Ld.m_FailedSearches; }
  // The seed draws StartStaticPlacement made.
  uint32_t GetDrawsMade() const { return m_uDraws; }

 private:
  void RunStaticPlacement();
  void PlaceAtSpecifiedPosition(Zarn& zarn, uint32_t uTeam, uint32_t uUnit);
  void FinishPlacement(Zarn& zarn, uint32_t uTeam, uint32_t uUnit);
  void ShowTeleportEffect(const CollisionVec2& spot) const;
  void BlastHole(float x, float y) const;
  void TeleportStep();
  static bool StartsHidden(const Zarn& zarn);
  // Clears the unit's availability (its takes-turns flag) in the team logic.
  static void MakeUnavailable(Zarn& zarn);

  Data m_Ld;
  float m_fCheckDistance = 150.0f;
  uint32_t m_uDraws = 0;
  static inline BaseZarnPlacerLogic* c_pTheInstance = nullptr;
};
