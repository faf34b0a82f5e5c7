// The program's own Qt event types, obtained from Qt's registration once at
// start-up, in a fixed order: the dialog accept event, the tree view apply
// event and the tree view delete event of the world editor.
#pragma once

namespace QtShell_EventTypes {

// Registers the three types on the first call; later calls do nothing.
void Register();
int GetDialogAcceptEvent();
int GetTreeApplyEvent();
int GetTreeDeleteEvent();

}  // namespace QtShell_EventTypes
