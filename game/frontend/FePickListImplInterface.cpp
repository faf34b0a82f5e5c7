/*
 * Holds the steps the pick lists share as static functions that keep no state: the caller passes
 * in its own lock flag, observer table, form and pump item. A list's life runs through them in
 * order. OpenDialog builds the form, entries and observers are added while IsUnlocked allows it,
 * LockForShow fixes them, Answer reports the result and CloseDialog tears down what is left.
 */
#include "game/frontend/FePickListImplInterface.h"

#include "game/app/GuiTextLib.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssert.h"

Gui::Text FePickListImplInterface::Localised(const Gui::Text& key) {
  if (key.c_str() == nullptr || key.IsEmpty()) return Gui::Text();
  const XString text = GuiTextLib::GetText(key.c_str());
  return Gui::Text(text.c_str());
}

bool FePickListImplInterface::IsUnlocked(bool bLocked) {
  if (bLocked) QebAssertFailed(__FILE__, __LINE__, "!m_Lock");
  return !bLocked;
}

// The pair of function and context is what must be unique. With (f, a) in the table, (f, b) is
// appended as a second record, while another (f, a) is reported and dropped.
void FePickListImplInterface::AddObserverRecord(bool bLocked,
                                                std::vector<FePickListObserverRecord>& observers,
                                                FePickListObserver Observer, void* Context,
                                                const char* pszFile, int32_t iLine) {
  if (!IsUnlocked(bLocked)) return;
  for (const FePickListObserverRecord& it : observers) {
    if (it.m_Callback == Observer && it.m_Context == Context) {
      QebAssertFailed(
          pszFile, iLine,
          "((it->m_Callback != Observer) || (it->m_Context != Context)) && \"Same observer function "
          "added to picklist twice\"");
      return;
    }
  }
  observers.push_back({Observer, Context});
}

void FePickListImplInterface::TellObservers(const std::vector<FePickListObserverRecord>& observers,
                                            uint64_t Id, int32_t iEvent) {
  // Observers are called on a copy of the table as it stood.
  const std::vector<FePickListObserverRecord> copy = observers;
  // Walking the copy keeps the iterators valid if a callback changes the table. The id travels as
  // two halves: 0x0000000200000005 arrives as low 5 and high 2, which MakeId joins again.
  for (const FePickListObserverRecord& it : copy)
    if (it.m_Callback != nullptr)
      it.m_Callback(static_cast<uint32_t>(Id), static_cast<uint32_t>(Id >> 32), iEvent, it.m_Context);
}

// Null covers both an item that is not a list item and one without a title text, so callers test
// the result before use.
Gui::TextItemImpl* FePickListImplInterface::FindTitle(const Gui::BaseItem& item) {
  auto* pGrid = Gui::KindOf<Gui::ListItemImpl>(item.Get());
  return pGrid != nullptr ? Gui::KindOf<Gui::TextItemImpl>(pGrid->FindChild(g_TitleKey)) : nullptr;
}

Gui::FormItem FePickListImplInterface::OpenDialog(Gui::Hash FormId, uint32_t uUser, void* pList,
                                                  Gui::EventHandler pfnArrows) {
  Gui::GridItem root = Gui::GetMainRoot();
  // The list travels as a void pointer, so a handler must cast it back to the exact type the
  // caller passed as pList.
  Gui::FormItem form(root.CreateChild(FormId, nullptr, pList));
  if (!form.IsValid()) QEB_ASSERT(form.IsValid() && "m_Form.IsValid()");
  // One bit per user: user 2 gives mask 4. The user number must stay below 32 for the shift to be
  // defined.
  form.SetUserMask(1u << uUser);
  if (form.IsValid()) FeScreenManager::ShowDialog(form, uUser);
  for (const Gui::Hash& arrow : {g_ArrowUpKey, g_ArrowDownKey}) {
    Gui::BaseItem item = form.FindChild(arrow);
    item.SetHandler(pfnArrows);
    item.SetUserData(pList);
    if (Gui::TextItemImpl* pTitle = FindTitle(item)) pTitle->SetFlags(0, Gui::kBaseFlag_Visible);
  }
  return form;
}

bool FePickListImplInterface::LockForShow(bool& bLocked, bool bEmpty, Gui::BaseItem& pump,
                                          Gui::EventHandler pfnPump, void* pList) {
  if (bEmpty) QEB_ASSERT(!bEmpty && "m_Data.GetTailSize() > 0");
  if (bLocked) {
    QEB_ASSERT(!bLocked && "!m_Lock");
    return false;
  }
  // The lock is set before the pump exists, because the pump's layout steps lead to a Refresh that
  // requires it. A second Show has already left above, so the first pump is not replaced.
  bLocked = true;
  pump.Create(g_PumpKey, pfnPump, pList);
  return true;
}

void FePickListImplInterface::CloseDialog(Gui::FormItem& form, Gui::BaseItem& pump, bool bAnswered,
                                          uint32_t uUser) {
  // An answered dialog was taken off the stack by Answer, so it is not removed a second time here.
  if (form.IsValid() && !bAnswered) FeScreenManager::RemoveDialog(form, uUser);
  if (pump.IsValid()) pump.Kill();
  form.Kill();
}

Gui::Hash FePickListImplInterface::ItemNameOf(Gui::BaseEventImpl* pEvent) {
  auto* pItemEvent = Gui::KindOf<Gui::ItemEventImpl>(pEvent);
  const Gui::TreeItemImpl* pItem = pItemEvent != nullptr ? pItemEvent->GetItem() : nullptr;
  return pItem != nullptr ? pItem->GetName() : Gui::Hash();
}

FePickListImplInterface::Direction FePickListImplInterface::NavigationOf(Gui::BaseEventImpl* pEvent,
                                                                         int32_t& iUser) {
  auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
  // A negative channel is turned away before the comparisons below, so it cannot match a
  // navigation channel. iUser keeps its old value on this path; callers should look at the
  // direction first.
  if (pInput == nullptr || pInput->GetType() != Gui::kEvent_InputPressPositive || pInput->GetChannel() < 0)
    return kDirection_None;
  iUser = pInput->GetUser();
  const int32_t iChannel = pInput->GetChannel();
  if (iChannel == Gui::GetNavigateUpChannel()) return kDirection_Up;
  if (iChannel == Gui::GetNavigateDownChannel()) return kDirection_Down;
  if (iChannel == Gui::GetNavigateLeftChannel()) return kDirection_Left;
  if (iChannel == Gui::GetNavigateRightChannel()) return kDirection_Right;
  return kDirection_None;
}

void FePickListImplInterface::Answer(const std::vector<FePickListObserverRecord>& observers, uint64_t Id,
                                     int32_t iEvent, bool& bClosed, const Gui::FormItem& form,
                                     uint32_t uUser) {
  // The observers run first, so they still see the list as not closed. bClosed and form belong to
  // the list and are used after the callbacks return, so an observer must not destroy the list
  // from inside its call.
  TellObservers(observers, Id, iEvent);
  bClosed = true;
  if (form.IsValid()) FeScreenManager::RemoveDialog(form, uUser);
}
