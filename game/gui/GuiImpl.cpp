/*
 * Fills the type library from one table of type ids and factory functions, walked forwards to add
 * and backwards to remove. The list item's constructor looks factories up there by id, so the
 * table must be entered before a description with children is read. The teardown starts with the
 * table's own entries and ends with the fonts.
 */
#include "game/gui/GuiImpl.h"

#include <new>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "game/gui/GuiVideoItem.h"

namespace Gui {

namespace {

// A function pointer's return type has to match exactly, so CreateFlowItem, which returns
// FlowItemImpl*, cannot stand in the table itself; this wrapper converts the result.
BaseItemImpl* CreateFlowItemEntry(Data* pReader) { return CreateFlowItem(pReader); }

struct ItemFactoryEntry {
  Hash Id;
  ItemFactory pfnFactory;
};

// The row order is the registration order. More rows than kItemFactoryCount do not compile, while
// fewer would leave rows with a null factory that AddItemFactories would still enter.
const ItemFactoryEntry kItemFactories[kItemFactoryCount] = {
    {BaseItemImpl::g_TypeId, &CreateBaseItem},
    {TextItemImpl::g_TypeId, &TextItemImpl::Factory},
    {IconItemImpl::g_TypeId, &IconItemImpl::Factory},
    {MeshItemImpl::g_TypeId, &MeshItemImpl::Factory},
    {ListItemImpl::g_TypeId, &ListItemImpl::Factory},
    {GridItemImpl::g_TypeId, &GridItemImpl::Factory},
    {FlowItemImpl::g_TypeId, &CreateFlowItemEntry},
    {FormItemImpl::g_TypeId, &FormItemImpl::Factory},
    {VideoItemImpl::g_TypeId, &VideoItemImpl::Factory},
    {TextEditItemImpl::g_TypeId, &TextEditItemImpl::Factory},
};

}  // namespace

Hash GetItemFactoryId(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kItemFactoryCount) return Hash::FromValue(Hash::kEmpty);
  return kItemFactories[iIndex].Id;
}

// The nothrow form turns a failed allocation into null instead of an exception.
BaseItemImpl* CreateBaseItem(Data* pReader) { return new (std::nothrow) BaseItemImpl(pReader); }

FlowItemImpl* CreateFlowItem(Data* pReader) { return new (std::nothrow) FlowItemImpl(pReader); }

void AddItemFactories() {
  for (const ItemFactoryEntry& entry : kItemFactories) TypeLibAdd(entry.Id, entry.pfnFactory);
}

void RemoveItemFactories() {
  for (int32_t i = kItemFactoryCount - 1; i >= 0; --i) TypeLibRemove(kItemFactories[i].Id);
}

ObjectImpl* GridItemCast(ObjectImpl* Item) { return CheckedCast<GridItemImpl>(Item); }
ObjectImpl* TestItemCast(ObjectImpl* Item) { return CheckedCast<TestItemImpl>(Item); }

}  // namespace Gui

void GuiImplShutdown() {
  Gui::RemoveItemFactories();
  // The core's shutdown takes the screen down first.
  Gui::Shutdown();
  Gui::TypeLibReset();
  // The data and text libraries (and the chat indexes), when started.
  Gui::FoundationShutdown();
  Gui::FontDescriptor::ReleaseAll();
}
