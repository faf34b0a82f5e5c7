// The gadget manager: keeps which gadget kind is current, with its
// equipment, and drives the creature-select gadget of the turn logic.
//
// The round logic creates one per round and registers it as the main
// instance (GetInstance answers it). A gadget is active while its kind is
// not kGadget_Null; putting it away (DeselectGadget) makes the kind 0 and the
// equipment 35 ("Nothing").
//
// This build has no gadget objects yet (they come with the creatures'
// equipment): the creature-select gadget is the only one that runs. Its
// selection confirms the creature the turn order chose at its first step,
// since nothing can point at another creature; the tools that stay deployed
// after the turn (jet pack, rope, parachute) are never deployed.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class GadgetMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(GadgetMan, XEntityClass)

 public:
  // Gadget kinds (the equipment table's gadget-type column).
  static constexpr int32_t kGadget_Null = 0;
  static constexpr int32_t kGadget_BombDrop = 3;
  static constexpr int32_t kGadget_JetPack = 5;
  static constexpr int32_t kGadget_NinjaRope = 6;
  static constexpr int32_t kGadget_Parachute = 7;
  static constexpr int32_t kGadget_SkipGo = 13;
  static constexpr int32_t kGadget_ZarnSelect = 14;
  static constexpr int32_t kGadget_RandomStrike = 17;
  static constexpr int32_t kGadget_LaserStrike = 20;
  static constexpr int32_t kGadget_Balloon = 21;
  static constexpr int32_t kGadget_JetPackDropTank = 22;
  static constexpr int32_t kGadget_Max = 26;

  struct GadgetData {
    int32_t m_GadgetID;       // current gadget kind; kGadget_Null = none
    int32_t m_EquipID;        // equipment of the current gadget (35 = Nothing)
    int32_t m_RequestedEquip; // last requested equipment (35 = Nothing)
    uint8_t m_AllowSelect;    // another equipment may be selected
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(GadgetData) == 16);
  static constexpr uint32_t kOwnDataSize = sizeof(GadgetData);

  GadgetMan();
  ~GadgetMan() override;

  // The main instance.
  static GadgetMan* GetInstance() { return c_pMainInstance; }
  static void SetMainInstance(GadgetMan* pManager);

  void Initialize() override;
  void OnRemoved() override;

  int32_t GetCurrentGadgetType() const { return m_Ld.m_GadgetID; }
  int32_t GetCurrentEquip() const { return m_Ld.m_EquipID; }
  int32_t GetRequestedEquip() const { return m_Ld.m_RequestedEquip; }
  bool IsSelectAllowed() const { return m_Ld.m_AllowSelect != 0; }
  bool IsGadgetActive() const { return m_Ld.m_GadgetID != kGadget_Null; }
  // Whether the current gadget is a tool that is still deployed (jet pack,
  // rope, parachute kinds); no tool is ever deployed in this build.
  bool IsCurrentToolActive() const { return false; }
  // True in match type 1; otherwise the equipment data's
  // "Gadget.AutoSelectNextTurn" (none is loaded in this build: false).
  static bool IsAutoSelectNextTurn(int32_t iEquip);

  // Puts the current gadget away.
  void DeselectGadget();
  void EndTurn();
  void PrepareTurn();
  void OnTurnEnd();
  void OnRoundStart();
  void OnRoundEnd();

  // Creature selection for the team's turn (the unit the turn order chose).
  void StartZarnSelect(uint32_t uTeam, uint32_t uUnit);
  void UpdateZarnSelect();
  bool IsZarnSelectActive() const { return m_Ld.m_GadgetID == kGadget_ZarnSelect; }

  TASK_DECLARE_LOGICAL_DATA()

 private:
  GadgetData m_Ld;
  static inline GadgetMan* c_pMainInstance = nullptr;
};
