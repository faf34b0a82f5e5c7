// The states of a creature. The names (without the "ZarnState_" prefix) are
// the texts of the debug descriptions.
#pragma once

#include <cstdint>

enum ZarnState : int32_t {
  ZarnState_Standing = 0,
  ZarnState_Walking,
  ZarnState_Aiming,
  ZarnState_Powerup,
  ZarnState_PreFiring,
  ZarnState_PostFiring,
  ZarnState_RepeatFiring,
  ZarnState_InitialFiringNinjaRope,
  ZarnState_RopePrawning,
  ZarnState_GettingUp,
  ZarnState_PreJump,
  ZarnState_Jumping,
  ZarnState_Landing,
  ZarnState_Roping,
  ZarnState_Falling,
  ZarnState_Sliding,
  ZarnState_Prawning,
  ZarnState_Blasted,
  ZarnState_LandDieing,
  ZarnState_LandDieingTeleport,
  ZarnState_Drowning,
  ZarnState_Dead,
  ZarnState_Surrendered,
  ZarnState_Skimming,
  ZarnState_GadgetControl,
  ZarnState_InVehicle,
  ZarnState_UsingStaticGun,
  ZarnState_MAX
};

// "Standing" ... "MAX" for 0..27, "UNKNOWN" for any other value.
const char* ZarnStateName(int32_t iState);
