// The equipment data: one script data tree per equipment id, read from
// "scripts:/scripts/equip/<name>.txt" and completed from the shared
// "scripts:/scripts/equip/defaults.txt". Loaded once at boot; later loads
// and unloads only move a count. The trees are not changed after loading
// and may be read from any thread while loaded.
#pragma once

#include <cstdint>

namespace QebScript {
class Datum;
}

namespace EquipData {

// The first load reads every file; each missing file is reported and its
// equipment gets an empty tree that still carries the defaults.
void Load();
// The last unload releases every tree; an unload while nothing is loaded
// does nothing.
void Unload();
int32_t GetLoadCount();

// The equipment's tree after the turn's reward substitution (borrowed);
// null while not loaded, and after a report for an id outside 0..125.
const QebScript::Datum* GetDatum(int32_t id);

// Completes the target from the defaults at every depth: a defaults child
// the target lacks is shared into it, one it has (under one or several
// same-named children) is merged into each of them.
void MergeDefaults(QebScript::Datum* pTarget, QebScript::Datum* pDefaults);

}  // namespace EquipData
