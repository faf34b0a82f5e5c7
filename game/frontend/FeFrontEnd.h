// FeFrontEnd: the front-end screen system's place in the program. It
// gives the screen stack its table (the least form: every entry shows the
// one screen form "ScreenForm"), registers the screen and button factories
// with the GUI's type library, serves the background's and the stack's
// once-per-frame updates, supplies the platform layer's one standard
// dialog, and answers the game flow's calls at match start (HideScreens)
// and on the return to the front end (StartBackground).
//
// The developer entry "Widgets.Dialog" of the GUI test menu changes to the
// "Widgets" screen and shows a two-button standard dialog over it; its
// answer is logged. The entry "Widgets.Overlay" starts the overlay
// notices' service (nothing else in the game starts it) and posts a
// milestone-style notice with a progress bar at 3 of 10. The entry
// "Widgets.PickList" shows a scrolling pick list over the "Widgets" screen
// and logs its observer's answer; "Widgets.PagedList" does the same with a
// paged one and "Widgets.ListControl" with a list control.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"

class FeBaseScreenHandler;

namespace FeFrontEnd {

// The screen-table entry the developer entry changes to.
constexpr uint32_t kWidgetsScreen = 1;

// Before the platform layer starts: its standard dialog and the game
// flow's two calls.
void InstallHooks();
// After the GUI has started (its data need not be loaded yet).
void Start();
void Update();
void Shutdown();
bool IsStarted();

// The screen table of the least form: entry 0 "Title" (group 0), entry 1
// "Widgets" and the others "Screen<i>" (group 2), each a handler of the
// screen form.
FeBaseScreenHandler* CreateHandler(uint32_t uIndex, Gui::Hash& Name);

// The developer entry: the dialog shows once the change to "Widgets" has
// finished.
void RequestWidgetsDialog();
// The last answer of the developer dialog (0 until it was answered).
int32_t GetWidgetsAnswer();
// The developer entry of the overlay notices.
void ShowWidgetsOverlay();
// The developer entry of the pick lists: once the change to "Widgets" has
// finished, a scrolling pick list of twelve entries (ids from
// kWidgetsPickListFirstId) in four rows for GUI user 0; its observer logs
// the answer.
constexpr uint32_t kWidgetsPickListRows = 4;
constexpr uint32_t kWidgetsPickListEntries = 12;
constexpr uint32_t kWidgetsPickListFirstId = 1000;
void RequestWidgetsPickList(bool bPaged = false);
// The developer entry of the list control: twelve entries on four buttons
// of its own dialog form over the "Widgets" screen; a chosen entry is
// logged.
void RequestWidgetsListControl();

}  // namespace FeFrontEnd
