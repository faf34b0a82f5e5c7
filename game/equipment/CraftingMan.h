// The crafting manager: one recipe per equipment (read from the equipment
// data's "Ingredients" blocks), one crafting or dismantling task per team,
// the rules that say whether a team may craft or dismantle now, and the
// exchange of "CraftingData" records that keeps an online match's requests
// in step on every machine.
//
// Its 964-byte logical block (the crafting-open-this-turn byte and the six
// teams' tasks) is part of every snapshot; recipes are rebuilt from data at
// Initialize. A restored block whose tasks hold ids or counts outside their
// ranges is refused whole.
//
// Online, a local request is only sent: a preview shows it while it
// travels, and the task starts when the echoed record is processed, on
// every machine alike. Offline a request starts at once.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "game/vehicles/CraftingRecipe.h"
#include "game/vehicles/CraftingTask.h"
#include "qeb/xapp/XEntityClass.h"

class CraftingMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CraftingMan, XEntityClass)

 public:
  static constexpr int32_t kMaxTeamsPerRound = 6;
  static constexpr int32_t kEquipCount = 126;
  static constexpr int32_t kEquipCancel = 126;
  static constexpr int32_t kEquipNothing = 35;

  // The reasons a craft or dismantle cannot be made now.
  struct Error {
    enum : uint32_t {
      kNone = 0,
      kNotAvailable = 0x002,
      kNoFreeSlot = 0x004,
      kNotHeld = 0x008,
      kMissingIngredients = 0x010,
      kCrafting = 0x020,
      kDismantling = 0x040,
      kCavern = 0x080,
      kDelayed = 0x100,
      kMatchType = 0x200,
      kTurnClosed = 0x400,
    };
  };

  // The "CraftingData" record: 16 bytes on the wire, little-endian.
  struct NetData {
    uint32_t m_Team = 0;
    uint32_t m_SequenceId = 0;  // team << 16 | the sender's request counter
    uint32_t m_Equip = 0;       // 126 for a cancel
    uint8_t m_Flags = 0;        // kFlag_*
  };
  static constexpr uint8_t kFlag_Craft = 0x01;
  static constexpr uint8_t kFlag_Dismantle = 0x02;
  static constexpr uint8_t kFlag_Cancel = 0x04;
  static constexpr uint32_t kNetDataSize = 16;
  static void WriteNetData(const NetData& data, uint8_t (&aOut)[kNetDataSize]);
  // False for a record of another size; fields are read as they stand.
  static bool ReadNetData(const uint8_t* pBytes, uint32_t uSize, NetData& out);

  struct CraftingData {
    uint8_t m_OpenThisTurn;
    uint8_t m_Pad[3];
    CraftingTask m_Tasks[kMaxTeamsPerRound];
  };
  static_assert(sizeof(CraftingData) == 964);
  static constexpr uint32_t kOwnDataSize = sizeof(CraftingData);

  CraftingMan();
  ~CraftingMan() override;
  static CraftingMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  // The recipe of an equipment after the reward substitution; an id
  // outside 0..125 reports "EquipID >= 0 && EquipID < kEquip_Max" and gives
  // the Nothing recipe.
  const CraftingRecipe& GetRecipe(int32_t iEquip) const;
  uint32_t CanCraftWeapon(int32_t iTeam, int32_t iEquip) const;
  uint32_t CanDismantleWeapon(int32_t iTeam, int32_t iEquip) const;
  void CraftWeapon(int32_t iTeam, int32_t iEquip, bool bFromNetwork);
  void DismantleWeapon(int32_t iTeam, int32_t iEquip, bool bFromNetwork);
  void CancelCraftingTask(int32_t iTeam, bool bFromNetwork);
  // Crafts and completes at once on a copy of the team's task (computer
  // teams); the team's own task is left as it is.
  void CraftImmediately(int32_t iTeam, int32_t iEquip);
  bool IsCraftingEnabledForTeam(int32_t iTeam) const;
  // Error::kTurnClosed in a network match whose settings switch crafting
  // off, else 0.
  static uint32_t IsCraftingDisabled();
  uint32_t GetTurnError() const;

  // The turn logic: a turn opens (tasks advance one turn) and closes; the
  // round logic resets the pending request at the round's end.
  void OpenTurn();
  void CloseTurn();
  void ResetRequests();
  bool IsTurnOpen() const { return m_Ld.m_OpenThisTurn != 0; }

  bool IsTaskActive(int32_t iTeam) const;
  bool IsCrafting(int32_t iTeam) const;
  bool IsDismantling(int32_t iTeam) const;
  bool IsCraftingEquip(int32_t iTeam, int32_t iEquip) const;
  bool IsDismantlingEquip(int32_t iTeam, int32_t iEquip) const;
  const CraftingTask& GetTask(int32_t iTeam) const;
  const CraftingTask& GetPendingRequest() const { return m_Pending; }

  // Queues a received record (at most six a tick; a record of another size
  // than 16 bytes is reported and dropped).
  void ReceiveNetEvent(const void* pData, uint32_t uSize);
  uint32_t GetReceivedCount() const { return m_uNumReceiving; }

  void SpeakCraftedWeaponFired(int32_t iTeam);
  void PlayCraftedSpeech(int32_t iTeam);

  // Every write of the block is one of this class's functions, and each
  // marks it: a quiet manager keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }
  TASK_DECLARE_LOGICAL_DATA()

 private:
  static bool IsOnline();
  static bool TeamOk(int32_t iTeam, int32_t iLine);
  void ProcessNetEvents();
  void SendRequest(int32_t iTeam, int32_t iEquip, uint8_t uFlags);
  void ShowRequestStart(int32_t iTeam, const char* pszSound, bool bAnimate);
  void LoadRecipes();
  void SetCraftedVariantDelays();

  CraftingData m_Ld;
  CraftingRecipe m_Recipes[kEquipCount];
  NetData m_Queue[kMaxTeamsPerRound];
  uint32_t m_uNumReceiving = 0;
  CraftingTask m_Pending;
  uint16_t m_uRequestCounter = 0;
  static inline CraftingMan* c_pTheInstance = nullptr;
};
