// The GUI framework's foundation as the game starts and stops it: the type
// library with this module's factories, the GUI data library, the chat
// service and the text library. The GUI core's own start-up takes these
// steps over when it exists; until then the game's boot calls them.
//
// Main thread only.
#pragma once

namespace Gui {

// Registers the factories, empties the data library and the chat indexes,
// and registers the release of all of it (and of the text library) with the
// game's GUI resources. Does nothing when already started.
void FoundationInit();
bool IsFoundationInited();
// Releases everything FoundationInit set up and the text library's blocks.
void FoundationShutdown();

}  // namespace Gui
