/*
 * Sets just the name, since no arguments or chaining are needed.
 */
#include "common/eventsystem/ES_ControlFlowRestart.h"

ES_ControlFlowRestart::ES_ControlFlowRestart() { m_Name = "Restart"; }
