// Engine start-up and shut-down.
//
// The application calls every library's class-registration routine, then
// QebInitialise once: it starts logging, registers the pending classes with
// the root object manager, stores the name of the user running the process,
// distributes the component registry and starts every unit. QebShutdown
// undoes it in reverse. Both run on the main thread.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

// Opens the render gate (QebRenderGate.h). Returns the result of starting
// the units (negative: a module failed; the engine still counts as
// initialised). A failed class-manager start is returned at once and leaves
// the engine not initialised. The flags are accepted and change nothing.
HRESULT QebInitialise(uint32_t uFlags = 0);

// Closes the render gate and waits (at most 5 s) for a render in progress,
// releases unreferenced registered objects, stops the units (last first),
// empties the class manager and stops logging. Returns 1 and does nothing
// when the engine is not initialised, else 0.
HRESULT QebShutdown();

bool QebIsInitialised();

// The longest user name the engine keeps (a 64-byte buffer, terminator
// included).
inline constexpr uint32_t kQebMaxUserNameLength = 63;

// Copies a user name into a buffer of uSize bytes as the platform's user-name
// query does: false (buffer untouched) when the name and its terminator do
// not fit; otherwise true with the length (without terminator) in *puLength.
bool QebCopyUserName(const char* pszName, char* pBuffer, uint32_t uSize, uint32_t* puLength);
