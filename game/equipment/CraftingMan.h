// The crafting manager: whose turn the crafting bench is open for.
//
// The turn logic opens it for the team on turn when the turn is prepared
// (PrepareTurn) and closes it when the turn ends; the round's end closes it
// for good. Recipes and the teams' crafted slots join with the crafting
// subsystem; the bench's turn state is logical.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class CraftingMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CraftingMan, XEntityClass)

 public:
  struct CraftingData {
    int32_t m_TurnTeam;  // team the bench is open for, or -1
    uint32_t m_TurnsOpened;
    uint8_t m_Open;
    uint8_t m_RoundOver;
    uint8_t m_Pad[2];
  };
  static_assert(sizeof(CraftingData) == 12);
  static constexpr uint32_t kOwnDataSize = sizeof(CraftingData);

  CraftingMan();
  ~CraftingMan() override;
  static CraftingMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  void PrepareTurn();
  void EndTurn();
  void OnRoundEnd();

  bool IsCraftingOpen(int32_t iTeam) const { return m_Ld.m_Open != 0 && m_Ld.m_TurnTeam == iTeam; }
  int32_t GetTurnTeam() const { return m_Ld.m_TurnTeam; }
  uint32_t GetTurnsOpened() const { return m_Ld.m_TurnsOpened; }
  bool IsRoundOver() const { return m_Ld.m_RoundOver != 0; }

  TASK_DECLARE_LOGICAL_DATA()

 private:
  CraftingData m_Ld;
  static inline CraftingMan* c_pTheInstance = nullptr;
};
