#include "game/matchspec/NetTrace.h"

void NetTrace::Info(const void*, const char*, ...) {}
void NetTrace::Warning(const void*, const char*, ...) {}
void TraceMarker(const char*, int32_t, int32_t) {}
