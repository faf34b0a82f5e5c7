/*
 * Starts and stops the GUI's shared services behind one flag, and hands the game's GUI resources a
 * callback that runs the same shutdown.
 */
#include "game/gui/GuiFoundation.h"

#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiChat.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiImpl.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/gui/GuiTypeLib.h"

namespace Gui {

namespace {

bool g_bFoundationInited = false;
constexpr const char* kFoundationResource = "Gui foundation";

void FoundationRelease(void*) { FoundationShutdown(); }

}  // namespace

void FoundationInit() {
  if (g_bFoundationInited) return;
  TypeLibReset();
  AddItemFactories();
  DataLib::Initialise();
  Chat::Initialise();
  RegisterGameGuiResource(kFoundationResource, &FoundationRelease, nullptr);
  // Set last, after every step has run; a second call then returns at the top.
  g_bFoundationInited = true;
}

bool IsFoundationInited() { return g_bFoundationInited; }

void FoundationShutdown() {
  // Goes first, so no callback stays registered for services being torn down.
  UnregisterGameGuiResource(kFoundationResource);
  Chat::Shutdown();
  ReleaseAllRequests();
  ClearHitAreas();
  DataLib::Shutdown();
  RemoveItemFactories();
  TextLibImpl::TextLibShutdown();
  g_bFoundationInited = false;
}

}  // namespace Gui
