/*
 * Keeps a rope state and turns it into a ready command stack; BuildPath has to save the state
 * before LayOutCommands, which otherwise restores zeros.
 */
#include "game/ai/AIRopeMan.h"

#include <cstring>

AIRopeMan::AIRopeMan() { c_pTheInstance = this; }

AIRopeMan::~AIRopeMan() {
  // A newer instance that has taken over the pointer keeps it.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

bool AIRopeMan::BuildPath() {
  std::memcpy(m_SavedRopeState, m_RopeState, sizeof(m_RopeState));
  return true;
}

void AIRopeMan::Reset() {
  m_Commands.Clear();
  m_CurrentCommand = -1;
  m_LastCommand = -1;
  for (int32_t& c : m_Counters) c = 0;
}

void AIRopeMan::LayOutCommands() {
  std::memcpy(m_RopeState, m_SavedRopeState, sizeof(m_RopeState));
  Reset();
  static const int32_t kOrder[] = {kCommand_Cancel, kCommand_ReelOut, kCommand_Swing, kCommand_ReelIn,
                                   kCommand_Extend, kCommand_Fire,    kCommand_Aim,   kCommand_Select};
  // Comes off as Select, Aim, Fire, Extend, ReelIn, Swing, ReelOut, Cancel.
  for (int32_t c : kOrder) m_Commands.Push(c, "RopeCommand");
}
