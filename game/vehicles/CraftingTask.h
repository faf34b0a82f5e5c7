// One running crafting or dismantling job of a team: started with a copy of
// the recipe, counted down once per turn of the team, and completed (the
// team gets the equipment or the dismantle yield) or cancelled (the team
// gets back what the start took).
//
// A plain 160-byte value inside the crafting manager's logical block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/vehicles/CraftingRecipe.h"

class CraftingTask {
 public:
  enum Type : int32_t { kType_Craft = 0, kType_Dismantle = 1 };

  CraftingTask() { Reset(); }

  void Reset();
  void SetTeam(int32_t iTeam) { m_Team = iTeam; }
  int32_t GetTeam() const { return m_Team; }
  int32_t GetType() const { return m_Type; }
  const CraftingRecipe& GetRecipe() const { return m_Recipe; }
  uint32_t GetTurnsLeft() const { return m_TurnsLeft; }
  bool IsActive() const { return m_TurnsLeft != 0; }
  // The crafting manager's own value (its request sequence id).
  uint32_t GetManagerValue() const { return m_ManagerValue; }
  void SetManagerValue(uint32_t u) { m_ManagerValue = u; }

  // A quiet start (a preview) takes nothing from the team and says nothing.
  void Start(int32_t iType, const CraftingRecipe& recipe, bool bQuiet);
  // Counts one turn down; reaching 0 completes the task.
  void AdvanceTurn();
  // Both do nothing for a task whose recipe was never loaded.
  void Complete();
  void Cancel();

  bool IsValid() const;

 private:
  void Clear();

  int32_t m_Type;
  int32_t m_Team;
  CraftingRecipe m_Recipe;
  uint32_t m_TurnsLeft;
  uint32_t m_ManagerValue;

  friend struct CraftingTaskLayout;
};

struct CraftingTaskLayout {
  static constexpr size_t kRecipe = offsetof(CraftingTask, m_Recipe);
  static constexpr size_t kTurnsLeft = offsetof(CraftingTask, m_TurnsLeft);
};
static_assert(sizeof(CraftingTask) == 160);
static_assert(CraftingTaskLayout::kRecipe == 8);
static_assert(CraftingTaskLayout::kTurnsLeft == 152);
