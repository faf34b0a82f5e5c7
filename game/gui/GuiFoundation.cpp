#include "game/gui/GuiFoundation.h"

#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiChat.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/gui/GuiTypeLib.h"

namespace Gui {

namespace {

bool g_bFoundationInited = false;
constexpr const char* kFoundationResource = "Gui foundation";

// The item factories of this module, in registration order.
struct FoundationFactory {
  Hash Id;
  ItemFactory pfn;
};
const FoundationFactory kFoundationFactories[] = {
    {BaseItemImpl::g_TypeId, &BaseItemImpl::Factory},
    {TextItemImpl::g_TypeId, &TextItemImpl::Factory},
    {ListItemImpl::g_TypeId, &ListItemImpl::Factory},
    {GridItemImpl::g_TypeId, &GridItemImpl::Factory},
};

void FoundationRelease(void*) { FoundationShutdown(); }

}  // namespace

void FoundationInit() {
  if (g_bFoundationInited) return;
  TypeLibReset();
  for (const FoundationFactory& factory : kFoundationFactories) TypeLibAdd(factory.Id, factory.pfn);
  DataLib::Initialise();
  Chat::Initialise();
  RegisterGameGuiResource(kFoundationResource, &FoundationRelease, nullptr);
  g_bFoundationInited = true;
}

bool IsFoundationInited() { return g_bFoundationInited; }

void FoundationShutdown() {
  UnregisterGameGuiResource(kFoundationResource);
  Chat::Shutdown();
  ReleaseAllRequests();
  ClearHitAreas();
  DataLib::Shutdown();
  // In reverse order of registration.
  for (int32_t i = static_cast<int32_t>(sizeof(kFoundationFactories) / sizeof(kFoundationFactories[0])) - 1; i >= 0;
       --i)
    TypeLibRemove(kFoundationFactories[i].Id);
  TextLibImpl::TextLibShutdown();
  g_bFoundationInited = false;
}

}  // namespace Gui
