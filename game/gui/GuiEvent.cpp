/*
 * Tells up to two items of a focus move, through stack events that last only for their own
 * HandleEvent call.
 */
#include "game/gui/GuiEvent.h"

namespace Gui {

void SendFocusChange(int32_t iUser, TreeItemImpl* pOld, TreeItemImpl* pNew) {
  if (pOld != nullptr) {
    UserEventImpl lost(kEvent_FocusLost, pOld, iUser);
    pOld->HandleEvent(&lost);
  }
  if (pNew != nullptr) {
    UserEventImpl gained(kEvent_FocusGained, pNew, iUser);
    pNew->HandleEvent(&gained);
  }
}

}  // namespace Gui
