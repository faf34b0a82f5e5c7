// The engine's shared scratch buffer: a process-wide pointer to one large
// work buffer that a program lends to the engine. Null until a program sets
// it; whoever sets it keeps the buffer alive for the rest of the run.
#pragma once

extern void* g_pScratchBuffer;
