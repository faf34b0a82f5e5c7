/*
 * Keeps one program-wide team index, stored as given and starting at -1.
 */
#include "game/frontend/WeaponPanelTeam.h"

namespace {

int32_t g_iWeaponPanelTeam = -1;

}  // namespace

namespace WeaponPanelTeam {

int32_t Get() { return g_iWeaponPanelTeam; }
void Set(int32_t iTeam) { g_iWeaponPanelTeam = iTeam; }

}  // namespace WeaponPanelTeam
