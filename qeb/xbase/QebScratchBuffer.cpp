/*
 * Defines the one pointer behind the header's extern declaration, initially null.
 */
#include "qeb/xbase/QebScratchBuffer.h"

void* g_pScratchBuffer = nullptr;
