// The navigation input channels that focusable widgets compare input
// events with, stored once for the whole GUI. A name the input system does
// not hold reads -1, which never matches an event's channel (0 or more).
//
// Main thread only.
#pragma once

#include <cstdint>

namespace Gui {

enum NavigationChannel : int32_t {
  kNav_Up, kNav_Down, kNav_Left, kNav_Right, kNav_PageUp, kNav_PageDown, kNav_ScrollUp, kNav_ScrollDown,
  kNav_TabLeft, kNav_TabRight, kNav_Select, kNav_Cancel, kNav_SelectRight, kNav_Count
};

// Looks every name up with the input system's channel lookup.
void InitNavigationChannels(int32_t (*pfnFindChannel)(const char* pszName));
// The core's six channels (four directions, select, cancel) at its start.
void SetCoreNavigationChannels(const int32_t aiDirections[4], int32_t iSelect, int32_t iCancel);
int32_t GetNavigationChannel(NavigationChannel eChannel);
const char* GetNavigationChannelName(NavigationChannel eChannel);

inline int32_t GetNavigateUpChannel() { return GetNavigationChannel(kNav_Up); }
inline int32_t GetNavigateDownChannel() { return GetNavigationChannel(kNav_Down); }
inline int32_t GetNavigateLeftChannel() { return GetNavigationChannel(kNav_Left); }
inline int32_t GetNavigateRightChannel() { return GetNavigationChannel(kNav_Right); }
inline int32_t GetNavigatePageUpChannel() { return GetNavigationChannel(kNav_PageUp); }
inline int32_t GetNavigatePageDownChannel() { return GetNavigationChannel(kNav_PageDown); }
inline int32_t GetNavigateScrollUpChannel() { return GetNavigationChannel(kNav_ScrollUp); }
inline int32_t GetNavigateScrollDownChannel() { return GetNavigationChannel(kNav_ScrollDown); }
inline int32_t GetNavigateTabLeftChannel() { return GetNavigationChannel(kNav_TabLeft); }
inline int32_t GetNavigateTabRightChannel() { return GetNavigationChannel(kNav_TabRight); }
inline int32_t GetSelectChannel() { return GetNavigationChannel(kNav_Select); }
inline int32_t GetCancelChannel() { return GetNavigationChannel(kNav_Cancel); }
inline int32_t GetSelectRightChannel() { return GetNavigationChannel(kNav_SelectRight); }

}  // namespace Gui
