// The front end's screens and buttons are built from "FrontEnd.gui": any
// image is loaded or refused, and every description found is built into an
// item whatever its fields say (no buttons, more fragments than a screen
// holds, a button mesh in no row of the table, a missing "PopupLocator").
// A screen keeps at most two fragments and gives each child one of them or
// none; its popup ends even without the locator mesh. A progress bar (the
// overlay notice's, say) eases for a second of ticks to a value with its
// fills finite and within their bounds.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/GuiImageIds.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeProgressBar.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

void FrontendProgressBarFuzzCheck(Gui::BaseItemImpl* pItem) {
  auto* pBar = Gui::KindOf<FeProgressBarImpl>(pItem);
  if (pBar == nullptr) return;
  pBar->SetRange(0.0f, 10.0f);
  pBar->SetValue(3.0f, false);
  for (int i = 0; i < 60 && pBar->EaseStep(); ++i) {
  }
  const float fShown = pBar->GetShownFill(), fMoving = pBar->GetMovingFill();
  if (!std::isfinite(fShown) || !std::isfinite(fMoving) || fShown < 0.0f || fShown > 1.0f || fMoving < 0.0f ||
      fMoving > FeProgressBarImpl::kOvershoot)
    std::abort();
}

void FrontendScreensFuzzCheck(Gui::BaseItemImpl* pItem) {
  FrontendProgressBarFuzzCheck(pItem);
  auto* pScreen = Gui::KindOf<FeBaseScreen>(pItem);
  if (pScreen == nullptr) return;
  if (pScreen->GetNumFragments() > FeBaseScreen::kMaxFragments) std::abort();
  const auto& fragments = pScreen->GetChildFragments();
  if (fragments.size() != static_cast<size_t>(pScreen->GetCount())) std::abort();
  for (int32_t f : fragments)
    if (f < -1 || f >= static_cast<int32_t>(pScreen->GetNumFragments())) std::abort();
  pScreen->SetFlags(Gui::kBaseFlag_Visible, 0);
  pScreen->StartPopup(true);
  pScreen->SetFlags(0, Gui::kBaseFlag_GraphicalPumpPending);
  Gui::RemoveRequest(Gui::kRequest_GraphicalPump, pScreen);
  Gui::BaseEventImpl pump(Gui::kEvent_GraphicalPump);
  pScreen->HandleEvent(&pump);
  if (!pScreen->IsPopupDone() || pScreen->AreAnyFlags(Gui::kBaseFlag_Visible)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > Gui::kGuiFileCap) return 0;
  static const bool s_bFactories = [] {
    QebScript::Datum::InitSystem();
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    Gui::TypeLibAdd(Gui::MeshItemImpl::g_TypeId, &Gui::MeshItemImpl::Factory);
    Gui::TypeLibAdd(Gui::TextItemImpl::g_TypeId, &Gui::TextItemImpl::Factory);
    Gui::TypeLibAdd(Gui::FlowItemImpl::g_TypeId, &Gui::FlowItemImpl::Factory);
    Gui::TypeLibAdd(Gui::FormItemImpl::g_TypeId, &Gui::FormItemImpl::Factory);
    Gui::TypeLibAdd(FeBaseScreen::g_TypeId, &FeBaseScreen::Factory);
    Gui::TypeLibAdd(FeButtonItemImpl::g_TypeId, &FeButtonItemImpl::Factory);
    Gui::TypeLibAdd(Gui::GridItemImpl::g_TypeId, &Gui::GridItemImpl::Factory);
    Gui::TypeLibAdd(FeProgressBarImpl::g_TypeId, &FeProgressBarImpl::Factory);
    return true;
  }();
  (void)s_bFactories;
  QebAssertCapture capture;  // odd descriptions are reported, not fatal
  Gui::FoundationInit();
  if (!Gui::DataLib::LoadImage(pData, static_cast<uint32_t>(uSize), "fuzz")) {
    if (Gui::DataLib::IsLoaded()) std::abort();
    return 0;
  }
  // Ids from the input's own table.
  fuzzsupport::ForEachGuiImageId(pData, uSize, [](Gui::Hash Id, Gui::Data&) {
    Gui::BaseItem item;
    if (!item.Create(Id)) return;
    FrontendScreensFuzzCheck(item.Get());
    item.Release();
  });
  Gui::ReleaseAllRequests();
  Gui::DataLib::Shutdown();
  Gui::FoundationShutdown();
  return 0;
}
