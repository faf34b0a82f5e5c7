/*
 * Registers the jump target as a saved argument and turns chaining on.
 */
#include "common/eventsystem/ES_ControlFlowJump.h"

ES_ControlFlowJump::ES_ControlFlowJump() {
  m_Name = "Jump";
  AddArg("NextIndex", "int32", &m_NextIndex, false, sizeof(int32_t));
  m_NextIndex = 0;
  m_bChainNext = true;
}
