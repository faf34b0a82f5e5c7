// Makes the criterion object of a type. Each kind registers its maker in the
// factory's table under its type; a type whose kind is not registered makes
// nothing (reported), so the milestone skips that criterion.
#pragma once

#include <cstdint>

#include "game/progression/Criterion.h"

class CriteriaFactory {
 public:
  using Maker = Criterion* (*)(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter);

  // A new object of the type's class (the caller owns it), or null:
  // kCT_Invalid reports "0 && \"Invalid criterion type!\"", a value above it
  // "0 && \"Unhandled type!\"", and a kind with no maker that it is not built.
  static Criterion* Create(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iType, int32_t iMissionFilter);

  // Installs the maker of a type (null removes it) and gives the previous one.
  static Maker SetMaker(int32_t iType, Maker pfnMaker);
  static Maker GetMaker(int32_t iType);
  // How many kinds have a maker.
  static uint32_t GetMakerCount();
};
