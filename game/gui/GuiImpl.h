// The GUI's item factories as the type library knows them, the checked casts
// to two item kinds, and the teardown of the whole in-game GUI.
//
// Ten item kinds have a place in the type library, in this order: base,
// text, icon, mesh, list, grid, flow, form, video and text edit items.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"

namespace Gui {

class BaseItemImpl;
class Data;
class FlowItemImpl;
class ObjectImpl;

constexpr int32_t kItemFactoryCount = 10;
// The type id of each of the ten item kinds, in start-up order.
Hash GetItemFactoryId(int32_t iIndex);

// A new plain item from a description reader (null: the item's defaults);
// null when no memory is left.
BaseItemImpl* CreateBaseItem(Data* pReader);
// A new flow item from a description reader, the same way.
FlowItemImpl* CreateFlowItem(Data* pReader);

// Enters the ten kinds' factories, in start-up order.
void AddItemFactories();
// Removes the ten kinds' factories, last kind first.
void RemoveItemFactories();

// The object unchanged (null stays null); an object of another kind is
// reported, and handed back all the same.
ObjectImpl* GridItemCast(ObjectImpl* Item);
ObjectImpl* TestItemCast(ObjectImpl* Item);

}  // namespace Gui

// Takes the whole in-game GUI down, in this order: the ten item factories
// (last kind first), the screen, the core (users, roots, queued requests),
// the rest of the type library, the data library and the text library, and
// the fonts the flow items measured with.
// Safe when any part is already down. The game application calls it once
// at shutdown.
void GuiImplShutdown();
