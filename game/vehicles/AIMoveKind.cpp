/*
 * Turns the planner's move kind numbers into a direction and into jump and push answers by fixed
 * tables, keeping no state. The vector passed in supplies the magnitudes that a kind keeps,
 * negates or zeroes.
 */
#include "game/vehicles/AIMoveKind.h"

#include "game/ai/AINodeMan.h"
#include "game/world/CollisionMask.h"

void AIMoveKind::GetMoveKindDirection(int32_t iKind, const CollisionVec2&, CollisionVec2& v) {
  switch (iKind) {
    case 12:
    case 20:
      v = {-v.x, 0.0f};
      break;
    case 13:
    case 21:
      v = {v.x, 0.0f};
      break;
    case 16:
    case 17:
      v = {0.0f, v.y};
      break;
    case 18:
      v = {-v.x, v.y};
      break;
    case 19:
      break;
    case 22:
    case 23:
      v = {0.0f, -v.y};
      break;
    default:
      v = {0.0f, 0.0f};
      break;
  }
}

// The planner's own facing of a kind is the same table.
int32_t AIMoveKind::GetMoveKindFacing(int32_t iKind) { return AINodeMan::DirectionOfKind(iKind); }

bool AIMoveKind::IsJumpMoveKind(int32_t iKind) { return (iKind >= 2 && iKind <= 9) || iKind == 14 || iKind == 15; }

// Kind 23 shares 22's direction but falls outside the push range.
bool AIMoveKind::IsPushMoveKind(int32_t iKind) { return iKind >= 16 && iKind <= 22; }
