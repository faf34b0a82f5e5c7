// The submarine strike: the air strike's design with a submarine mesh for
// the plane. It surfaces beyond the world's side, its bombs (at most five)
// fall from 10000 units above the world's top, one a tick once its fly time
// has passed, and carry the fuse the player set with the fuse keys while
// aiming. No equipment uses it: it is made by its class id only.
#pragma once

#include "game/gadgets/BombDropGadget.h"

class DelayedBombDropGadget : public BombDropGadget {
  QEB_DECLARE_CLASS_RECORD(DelayedBombDropGadget, XEntityClass)

 public:
  DelayedBombDropGadget();
};
