// The vehicle data: one script data tree per vehicle type, read from
// "scripts:/scripts/vehicles/<name>.txt" and completed from the shared
// "scripts:/scripts/vehicles/defaults.txt". The first Load loads; later
// calls only raise a count that Unload lowers, and the call that brings it
// back to 0 releases the trees. A kind whose file is missing is reported and
// gets an empty tree completed from the defaults; without the defaults the
// kinds keep their own trees. Logic thread only.
#pragma once

#include <cstdint>

#include "game/vehicles/VehicleEnum.h"

namespace QebScript {
class Datum;
}

namespace VehicleData {

// Vehicle ids are the vehicle kinds, 0 (none) to 9: ten trees.
inline constexpr uint32_t kVehicleTypeCount = static_cast<uint32_t>(::kVehicleTypeCount);

// The type's name, which names its data file and its tree.
const char* GetVehicleName(uint32_t uVehicleID);

void Load();
void Unload();
int32_t GetLoadCount();

// The type's tree (borrowed), or null while nothing is loaded; an id of 10
// or more is reported and gives null.
const QebScript::Datum* GetDatum(int32_t iVehicleID);

// The vehicle table's rule: a type is enabled when the resource groups hold
// an enabled entry named after it; no entry means disabled.
bool IsEnabled(uint32_t uVehicleID);

// Completes the target from the defaults at every depth: a defaults child
// the target lacks is shared into it after its own children; one it has
// (under one or several same-named children, including ones the merge has
// just attached) is merged into each of them. Values are never written.
// A missing tree is left alone.
void MergeDefaults(QebScript::Datum* pTarget, QebScript::Datum* pDefaults);

}  // namespace VehicleData
