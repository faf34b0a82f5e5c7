// The container tests use the shared memory object stream of the engine's
// tests: binary widths, 7-bit counts and a log of every call.
#pragma once

#include "tests/qeb/xbase/TestObjectStream.h"

using CtrTestStream = TestObjectStream;
