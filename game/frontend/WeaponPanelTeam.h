// The team whose weapon panel the main-game scene shows: -1 while the
// panel shows the team whose turn it is (the scene sets it back to -1 when
// the panel closes). The equipment table's presentation reads it to show
// that team's reward weapons.
#pragma once

#include <cstdint>

namespace WeaponPanelTeam {

int32_t Get();
void Set(int32_t iTeam);

}  // namespace WeaponPanelTeam
