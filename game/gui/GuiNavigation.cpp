/*
 * Resolves navigation names to input channel numbers once and answers later queries from that
 * table. Until a setter fills an entry, its query gives -1. Both setters write the same table, so
 * for the six core entries the later call wins.
 */
#include "game/gui/GuiNavigation.h"

namespace Gui {

namespace {

// Must stay in the enum's order, since one index selects both a name and its channel.
const char* const kNavigationNames[kNav_Count] = {
    "NavigateUp",       "NavigateDown",     "NavigateLeft",     "NavigateRight", "NavigatePageUp",
    "NavigatePageDown", "NavigateScrollUp", "NavigateScrollDown", "NavigateTabLeft", "NavigateTabRight",
    "Select",           "Cancel",           "SelectRight"};

int32_t g_aiNavigationChannels[kNav_Count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

}  // namespace

void InitNavigationChannels(int32_t (*pfnFindChannel)(const char* pszName)) {
  for (int32_t i = 0; i < kNav_Count; ++i)
    g_aiNavigationChannels[i] = pfnFindChannel ? pfnFindChannel(kNavigationNames[i]) : -1;
}

void SetCoreNavigationChannels(const int32_t aiDirections[4], int32_t iSelect, int32_t iCancel) {
  // Relies on up, down, left and right being consecutive enum values in that order.
  for (int32_t i = 0; i < 4; ++i) g_aiNavigationChannels[kNav_Up + i] = aiDirections[i];
  g_aiNavigationChannels[kNav_Select] = iSelect;
  g_aiNavigationChannels[kNav_Cancel] = iCancel;
}

int32_t GetNavigationChannel(NavigationChannel eChannel) {
  return eChannel >= 0 && eChannel < kNav_Count ? g_aiNavigationChannels[eChannel] : -1;
}

const char* GetNavigationChannelName(NavigationChannel eChannel) {
  return eChannel >= 0 && eChannel < kNav_Count ? kNavigationNames[eChannel] : "";
}

}  // namespace Gui
