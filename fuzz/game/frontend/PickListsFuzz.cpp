// The pick lists and the list control built from every description of a
// fuzzed GUI data image (rows missing, no "Pump", many rows, children
// missing or of another kind), each filled with entries and run for 60
// ticks of layout events and navigation chosen from the input's bytes. The
// scroll stays finite within the entries, the focus row within its range
// and a page within the table; nothing reads out of range. (A focus value
// above the buttons stands for the down arrow, whatever it is.)
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/GuiImageIds.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeListControl.h"
#include "game/frontend/FePickListPointer.h"
#include "game/frontend/FePickListPointerNoScroll.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The input's bytes, again and again, as the choices of the run.
class PickListFuzzChoices {
 public:
  // Keeps only the pointer, so the input must outlive this object.
  PickListFuzzChoices(const uint8_t* pData, size_t uSize) : m_pData(pData), m_uSize(uSize) {}
  // Gives a value in [0, uBound), or 0 without advancing when the input is empty or the bound is
  // 0. Mixing in the position makes a short input vary when it repeats: with the single byte 5 and
  // a bound of 9, the first call gives 5 and the second (5 ^ 131) % 9 = 8.
  uint32_t Next(uint32_t uBound) {
    if (m_uSize == 0 || uBound == 0) return 0;
    const uint32_t uAt = m_uAt++;
    const uint32_t u = m_pData[uAt % m_uSize] ^ (uAt * 131u);
    return u % uBound;
  }

 private:
  const uint8_t* m_pData;
  size_t m_uSize;
  uint32_t m_uAt = 0;
};

// Handed to the navigation setup to turn a channel name into its index by linear search; an
// unknown name gives -1.
int32_t PickListFuzzChannel(const char* pszName) {
  for (int32_t i = 0; i < Gui::kNav_Count; ++i)
    if (std::strcmp(pszName, Gui::GetNavigationChannelName(static_cast<Gui::NavigationChannel>(i))) == 0)
      return i;
  return -1;
}

// A description may lack the pump item, in which case the tick simply has no layout step.
void PickListFuzzLayout(const Gui::BaseItem& pump) {
  if (!pump.IsValid()) return;
  Gui::BaseEventImpl layout(Gui::kEvent_LayoutStep);
  pump->HandleEvent(&layout);
}

void PickListFuzzInput(const Gui::FormItem& form, int32_t iChannel) {
  if (!form.IsValid()) return;
  Gui::InputEventImpl input(Gui::kEvent_InputPressPositive, form.Get(), 0, iChannel, 1, 1.0f);
  form->HandleEvent(&input);
}

// The event names the child as its source but is handed to the form, as the form handles its
// buttons' presses. A form without that child is left alone.
void PickListFuzzPress(const Gui::FormItem& form, Gui::Hash Name) {
  Gui::BaseItem item = form.FindChild(Name);
  if (!item.IsValid()) return;
  Gui::UserEventImpl press(Gui::kEvent_ButtonPressed, item.Get(), 0);
  form->HandleEvent(&press);
}

// One tick's navigation of either list: Left and Right are the scrolling
// list's row halves and the paged list's columns.
template <class List, class Left, class Right>
void PickListFuzzNavigate(List& list, uint32_t uCount, PickListFuzzChoices& choices, Left&& left,
                          Right&& right) {
  // Of the nine outcomes, 8 falls to the default, giving a tick with layout but no navigation.
  switch (choices.Next(9)) {
    case 0:
      list.MoveFocusUp(0);
      break;
    case 1:
      list.MoveFocusDown(0);
      break;
    case 2:
      left();
      break;
    case 3:
      right();
      break;
    case 4:
      PickListFuzzInput(list.GetForm(), Gui::GetNavigateScrollDownChannel());
      break;
    case 5:
      PickListFuzzInput(list.GetForm(), Gui::GetNavigateScrollUpChannel());
      break;
    case 6:
      PickListFuzzPress(list.GetForm(), choices.Next(2) ? FePickListImplInterface::g_ArrowUpKey
                                                        : FePickListImplInterface::g_ArrowDownKey);
      break;
    case 7:
      // Reaches two past the last entry on purpose: with 3 entries the choice is 0 to 4, while the
      // valid indices are 0 to 2.
      list.FocusItem(choices.Next(uCount + 2), 0);
      break;
    default:
      break;
  }
  // Layout follows every choice, so the caller's range checks see the list after it has reacted.
  PickListFuzzLayout(list.GetPump());
}

void PickListFuzzScrolling(Gui::Hash Id, uint32_t uRows, PickListFuzzChoices& choices) {
  FePickListPointer list(Id, uRows, 0);
  // From 0 to 39, so the empty list is covered too. Headings count towards this number, and an
  // item's value is its position among both.
  const uint32_t uCount = choices.Next(40);
  for (uint32_t i = 0; i < uCount; ++i) {
    if (choices.Next(5) == 0)
      list.AddHeading(Gui::Text("Widgets.PickList.Title"));
    else
      list.AddItem(Gui::Text("Widgets.PickList.Entry1"),
                   Gui::Text(choices.Next(3) == 0 ? "Widgets.Dialog.Yes" : ""), i, choices.Next(4) != 0);
  }
  list.Show();
  for (int32_t t = 0; t < 60 && !list.IsClosed(); ++t) {
    PickListFuzzNavigate(
        list, uCount, choices, [&] { list.NavigateLeft(0); }, [&] { list.NavigateRight(0); });
    const float fScroll = list.GetScroll();
    // One entry of slack is allowed at each end: 10 entries accept -1 to 11. The finite test is
    // needed because a NaN would pass both comparisons.
    if (!std::isfinite(fScroll) || fScroll < -1.0f || fScroll > static_cast<float>(uCount) + 1.0f)
      std::abort();
    if (list.GetFocusRow() < -2 || list.GetFocusRow() > static_cast<int32_t>(uRows)) std::abort();
  }
  // Half of the runs press a button just before the list is destroyed, so teardown is met both
  // with and without a pending press.
  if (choices.Next(2) == 0) PickListFuzzPress(list.GetForm(), Gui::Hash("Button1"));
}

void PickListFuzzPaged(Gui::Hash Id, uint32_t uRows, PickListFuzzChoices& choices) {
  FePickListPointerNoScroll list(Id, uRows, 0);
  const uint32_t uCount = choices.Next(60);
  for (uint32_t i = 0; i < uCount; ++i)
    list.AddItem(Gui::Text("Widgets.PickList.Entry2"), Gui::Text(), i, true);
  list.Show();
  for (int32_t t = 0; t < 60 && !list.IsClosed(); ++t) {
    PickListFuzzNavigate(
        list, uCount, choices, [&] { list.MoveFocusLeft(0); }, [&] { list.MoveFocusRight(0); });
    // Both indices are inclusive, so 5 entries allow 0 to 4 with start <= last. With no entries or
    // no buttons there is no page to check.
    if (uCount > 0 && !list.GetButtons().empty() &&
        (list.GetStartIndex() >= uCount || list.GetLastIndex() >= uCount ||
         list.GetStartIndex() > list.GetLastIndex()))
      std::abort();
  }
}

void PickListFuzzListControl(Gui::Hash Id, PickListFuzzChoices& choices) {
  Gui::GridItem root = Gui::GetMainRoot();
  // The form is created under the main root rather than by the list control, so this function has
  // to kill it at the end.
  Gui::FormItem form(root.CreateChild(Id));
  if (!form.IsValid()) return;
  const int32_t iButtons = 1 + static_cast<int32_t>(choices.Next(6));
  FeListControl list(form, iButtons, Gui::Hash("ArrowUp"), Gui::Hash("ArrowDown"), Gui::Hash("Title"),
                     Gui::Hash("Pump"));
  // The form's own children, whatever they are, as the buttons.
  std::vector<Gui::Hash> names;
  // The modulus is the child count plus one, which keeps a childless form from dividing by zero
  // and also asks for the index just past the last child. With 2 children and 4 buttons the
  // indices are 0, 1, 2, 0, 1.
  for (int32_t i = 0; i <= iButtons; ++i) names.push_back(form.GetChild(i % (form.GetCount() + 1)).GetName());
  list.SetButtons(names);
  const uint32_t uCount = choices.Next(30);
  for (uint32_t i = 0; i < uCount; ++i) list.AddEntry(Gui::Text("entry"), nullptr, i, i);
  list.Lock();
  for (int32_t t = 0; t < 60; ++t) {
    switch (choices.Next(5)) {
      case 0:
        list.ScrollUp();
        break;
      case 1:
        list.ScrollDown();
        break;
      case 2:
        // Ranges from -1 to 6, so it falls below the first button and, with few buttons, beyond
        // the last.
        list.ActivateButton(static_cast<int32_t>(choices.Next(8)) - 1);
        break;
      case 3:
        list.GetButtonArgument(choices.Next(8));
        break;
      default:
        break;
    }
    PickListFuzzLayout(list.GetPump());
    if (!std::isfinite(list.GetHeadPosition())) std::abort();
  }
  form.Kill();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > Gui::kGuiFileCap) return 0;
  // The script system starts once per process, while the GUI setup below is repeated and torn down
  // for each input.
  static const bool s_bFactories = [] {
    QebScript::Datum::InitSystem();
    return true;
  }();
  (void)s_bFactories;
  QebAssertCapture capture;  // odd descriptions are reported, not fatal
  Gui::Init(Gui::InitParams());
  Gui::InitNavigationChannels(&PickListFuzzChannel);
  Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
  Gui::TypeLibAdd(Gui::MeshItemImpl::g_TypeId, &Gui::MeshItemImpl::Factory);
  Gui::TypeLibAdd(Gui::TextItemImpl::g_TypeId, &Gui::TextItemImpl::Factory);
  Gui::TypeLibAdd(Gui::FormItemImpl::g_TypeId, &Gui::FormItemImpl::Factory);
  Gui::TypeLibAdd(Gui::GridItemImpl::g_TypeId, &Gui::GridItemImpl::Factory);
  Gui::TypeLibAdd(FeBaseScreen::g_TypeId, &FeBaseScreen::Factory);
  Gui::TypeLibAdd(FeButtonItemImpl::g_TypeId, &FeButtonItemImpl::Factory);
  if (Gui::DataLib::LoadImage(pData, static_cast<uint32_t>(uSize), "fuzz")) {
    // One sequence serves all descriptions, so adding or removing a Next call shifts every later
    // choice and changes what a stored input exercises.
    PickListFuzzChoices choices(pData, uSize);
    std::vector<Gui::Hash> ids;
    // The ids are collected first, so no list is built while the image's table is being walked.
    fuzzsupport::ForEachGuiImageId(pData, uSize, [&](Gui::Hash Id, Gui::Data&) { ids.push_back(Id); });
    for (const Gui::Hash& Id : ids) {
      // A third of the choices ask for 64 rows, the others for 1 to 6, whatever number the
      // description really has.
      const uint32_t uRows = choices.Next(3) == 0 ? 64u : 1u + choices.Next(6);
      PickListFuzzScrolling(Id, uRows, choices);
      PickListFuzzPaged(Id, uRows, choices);
      PickListFuzzListControl(Id, choices);
      // Screens are dropped after each description so that the next one does not start with them.
      FeScreenManager::Shutdown();
    }
  }
  // Reached for a refused image as well, since the GUI was initialised before loading.
  FeScreenManager::Shutdown();
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::DataLib::Shutdown();
  Gui::FoundationShutdown();
  return 0;
}
