#include "game/netplay/NetStats.h"

// No instance is ever made, so none of these is reached; they take their
// arguments and keep nothing.
void NetStats::SetEnabled(bool bOn, bool) { m_bEnabled = bOn; }
void NetStats::SetDeviceHash(uint32_t, uint32_t, bool) {}
void NetStats::AddDesyncBytes(uint32_t) {}
void NetStats::SetFrameMismatch(uint32_t, uint32_t) {}
void NetStats::AddLogLine(const char*, ...) {}
void NetStats::AddCrcRecord(const char*) {}
void NetStats::AddNamedRecord(const char*) {}
void NetStats::TraceRandom(bool) {}
void NetStats::SetObjectsPlaced(uint32_t) {}
void NetStats::SetZarnsPlaced(uint32_t) {}
void NetStats::SetTurnState(const char*, const char*, float) {}
void NetStats::SetPlayer(uint64_t, const char*, uint16_t, uint16_t, bool) {}
