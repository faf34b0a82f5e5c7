// The type library (type id -> item factory) and the hook library (handler
// id -> event handler): the two registries that turn ids from item
// descriptions into code. Each holds at most 64 entries; a lookup searches
// from the last entry, so an id registered twice (after the report) is
// found as its later registration, and a full table adds nothing.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"

namespace Gui {

class BaseItemImpl;
class BaseEventImpl;
class Data;

// Builds a new item (count 0) from a description reader standing after the
// handler id; null reader: the item's defaults.
using ItemFactory = BaseItemImpl* (*)(Data* pReader);
// An item's event handler: true when handled.
using EventHandler = bool (*)(BaseItemImpl* pItem, BaseEventImpl* pEvent);

constexpr int32_t kTypeRef_Limit = 64;
constexpr int32_t kMaxHookRefs = 64;

void TypeLibAdd(Hash Id, ItemFactory Factory);
ItemFactory TypeLibImplFind(Hash Id);
// The index found, or -1; the last entry moves into the freed place.
int32_t TypeLibRemove(Hash Id);
void TypeLibReset();
int32_t TypeLibCount();

void HookLibAdd(Hash Id, EventHandler Handler);
EventHandler HookLibImplFind(Hash Id);
int32_t HookLibRemove(Hash Id);
void HookLibReset();
int32_t HookLibCount();

}  // namespace Gui
