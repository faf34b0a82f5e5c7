// The vehicle data: one script data tree per vehicle type, read from
// "scripts:/scripts/vehicles/<name>.txt" and completed from the shared
// "scripts:/scripts/vehicles/defaults.txt". The first Initialise loads;
// later calls only raise a count that Shutdown lowers, and the call that
// brings it back to 0 releases the trees. Logic thread only.
#pragma once

#include <cstdint>

#include "game/vehicles/VehicleEnum.h"

namespace QebScript {
class Datum;
}

namespace VehicleData {

// Vehicle ids are the vehicle kinds, 0 (none) to 9: ten trees.
inline constexpr uint32_t kVehicleTypeCount = kVehicle_Max;

// The type's name, which names its data file and its tree.
const char* GetVehicleName(uint32_t uVehicleID);

void Initialise();
void Shutdown();
int32_t GetInitialiseCount();

// The type's tree (borrowed), or null while nothing is loaded or for an id
// of 10 or more.
const QebScript::Datum* GetData(uint32_t uVehicleID);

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
