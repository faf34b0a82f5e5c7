// The rope planner: lays out the fixed command sequence of a rope move.
// Its planning answers at once; the rope state words are only saved,
// restored and reset.
#pragma once

#include <cstdint>

#include "game/ai/AICommandStack.h"
#include "game/ai/AIPathPlanner.h"

class AIRopeMan : public AIPathPlanner {
 public:
  enum Command : int32_t {
    kCommand_Cancel = 0,
    kCommand_ReelOut = 1,
    kCommand_Swing = 2,
    kCommand_ReelIn = 3,
    kCommand_Fire = 4,
    kCommand_Select = 5,
    kCommand_Aim = 6,
    kCommand_Extend = 9,
  };

  AIRopeMan();
  ~AIRopeMan() override;
  static AIRopeMan* GetInstance() { return c_pTheInstance; }

  // In the build-path place: saves the rope state.
  bool BuildPath() override;
  void Reset();
  // Restores the saved rope state, resets and pushes the rope move's
  // commands so that Select is on top and Cancel at the bottom.
  void LayOutCommands();
  bool IsDone() const { return true; }
  const AICommandStack& GetCommands() const { return m_Commands; }
  int32_t* GetRopeState() { return m_RopeState; }

 private:
  AICommandStack m_Commands;
  int32_t m_CurrentCommand = -1;
  int32_t m_Counters[3] = {0, 0, 0};
  int32_t m_LastCommand = -1;
  int32_t m_RopeState[6] = {0, 0, 0, 0, 0, 0};
  int32_t m_SavedRopeState[6] = {0, 0, 0, 0, 0, 0};
  static inline AIRopeMan* c_pTheInstance = nullptr;
};
