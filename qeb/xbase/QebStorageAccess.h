// The default file-system storage accessor and quiet file failures.
//
// All code reaches the engine's root storage through QebGetDefaultFileSystem.
// The accessor keeps one reference to the storage it holds; callers do not
// release what it returns. The "Storage" module of the XBase unit releases
// it when the engine stops.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebDefs.h"

class IXStorage;

// The current storage. Without one it adopts the preset storage when one is
// set, otherwise it creates the default file-system storage; either becomes
// the current storage (one reference kept). Null only when no storage can be
// made.
IXStorage* QebGetDefaultFileSystem();
// Counts the new storage up (when not null), releases the current one and
// makes the new one current.
void QebSetDefaultFileSystem(IXStorage* pStorage);
// The storage adopted when none is current (not counted; null unless set).
IXStorage* QebGetPresetDefaultFileSystem();
void QebSetPresetDefaultFileSystem(IXStorage* pStorage);
// Releases the current storage and forgets it (stop callback of the
// "Storage" module). Returns 0.
HRESULT QebReleaseDefaultFileSystem();

// The absolute host path the current storage gives a storage name
// ("bootBundles:/Core.bdl"); empty when it resolves to none. For messages:
// a person looks for the file on the host.
std::string QebHostPathOf(const char* pszName);
// The name with its host path beside it, "name (host path)", or the name
// alone when it has none; for the one line a refused file gets.
std::string QebNameWithHostPath(const char* pszName);

// Brackets an open that may fail: true counts the depth up, false down.
// While it is above 0 the multi-storage does not call its missing-file
// handler and the object loader writes no failure message.
void QebQuietFileFailures(bool bEnter);
// The current depth.
int32_t QebGetQuietFileFailureDepth();
