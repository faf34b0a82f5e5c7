/*
 * Defines the one unit object that class records point to.
 */
#include "game/tasktree/GameUnit.h"

#include "qeb/xbase/XUnitContext.h"

QEB_DEFINE_AUTOINIT_UNIT(g_GameUnit, "Game", UNITID_Game, 0);
