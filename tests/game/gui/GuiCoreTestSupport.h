// Shared pieces of the GUI core tests: a started core with every user
// enabled on request, items that log the events they are handed, and
// save/load through an in-memory stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "qeb/xbase/QebDefs.h"

namespace GuiCoreTestSupport {

struct LoggedEvent {
  std::string strItem;
  int32_t iType;
  int32_t iChannel;
};

std::vector<LoggedEvent>& Log();
// Event types logged for one item, in order.
std::vector<int32_t> TypesFor(const char* pszItem);
// A handler that logs every event delivered to the item (by name in user
// data) and handles nothing.
bool LogHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

// Starts the core with a pointer on channels 120/121.
void StartCore(bool bPointer);
void StopCore();

// A focusable grid child (visible, enabled, focusable) under a parent.
Gui::BaseItem MakeItem(const char* pszName, uint32_t uFlags, const Gui::Point* pSize = nullptr);
Gui::GridItem MakeGrid(const char* pszName, uint32_t uFlags);

// Saves user u into bytes (the stream's two-byte mark removed).
std::vector<uint8_t> SaveUserBytes(uint32_t uUser);
HRESULT LoadUserBytes(uint32_t uUser, const std::vector<uint8_t>& bytes);

}  // namespace GuiCoreTestSupport
