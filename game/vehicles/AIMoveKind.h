// The computer player's move kinds as a driven vehicle reads them: which way
// a kind moves, which way it faces, and whether it is a jump or a push.
//
// The kinds are the movement planner's (AINodeMan::Kind, 0..23, 24 none):
// walks 0, 1; jumps 2..9; enter and exit 10, 11; cruises 12, 13; glides 14,
// 15; flights 16..23. Kinds outside the table move nowhere, face nowhere and
// are neither jumps nor pushes.
#pragma once

#include <cstdint>

struct CollisionVec2;

struct AIMoveKind {
  static constexpr int32_t kNone = 24;
  // Turns v into the kind's direction: 12 and 20 give (-x, 0); 13 and 21
  // (x, 0); 16 and 17 (0, y); 18 (-x, y); 19 leaves it; 22 and 23 (0, -y);
  // every other kind (0, 0). The vehicles pass (1, 1). The position is not
  // needed by any kind yet.
  static void GetMoveKindDirection(int32_t iKind, const CollisionVec2& position, CollisionVec2& v);
  // 0 left, 1 right, 2 none (BaseVehicle's facings).
  static int32_t GetMoveKindFacing(int32_t iKind);
  // 2..9, 14 and 15.
  static bool IsJumpMoveKind(int32_t iKind);
  // 16..22.
  static bool IsPushMoveKind(int32_t iKind);
};
