// New GUIDs.
#pragma once

#include "qeb/xbase/QebDefs.h"

// Fills *pGuid with a new random (version 4) GUID from the operating
// system's random generator. E_POINTER for null; E_FAIL (GUID untouched) when
// the generator gives no bytes.
HRESULT QebCreateGuid(GUID* pGuid);
