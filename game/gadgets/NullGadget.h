// The empty hand: the gadget kind of the equipment "Nothing" (kind 0). It
// does nothing beyond the base gadget.
#pragma once

#include "game/gadgets/BaseGadget.h"

class NullGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(NullGadget, XEntityClass)
};
