/*
 * Connects the front-end screens to the platform layer, the game flow and the GUI, and runs the
 * developer test widgets. InstallHooks hands out the functions through which the standard dialog
 * in g_FeDialog is created, ticked and destroyed. Start and Shutdown bracket the screen system,
 * and g_bStarted makes Update and the screen-changing requests do nothing outside that span. A
 * request for a dialog, pick list or list control only starts a screen change and sets a flag;
 * Update polls the flags, shows the widget once FeScreenManager is idle, and follows it until it
 * is answered or gone.
 */
#include "game/frontend/FeFrontEnd.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/frontend/FeBackground.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeBaseScreenHandler.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeListControl.h"
#include "game/frontend/FePickList.h"
#include "game/frontend/FeProgressBar.h"
#include "game/frontend/FeScreenManager.h"
#include "game/frontend/FeStandardDialog.h"
#include "game/frontend/OverlayMan.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiTypeLib.h"
#include "game/netplay/Platform.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

namespace FeFrontEnd {

namespace {

bool g_bStarted = false;
bool g_bWidgetsRequested = false;
// The overlay service of the developer entry, when it started one.
QebPtr<OverlayMan> g_pOverlays;
bool g_bWidgetsShown = false;
int32_t g_WidgetsAnswer = 0;
// The developer entry's pick list, while it is up.
QebPtr<FePickList> g_pPickList;
bool g_bPickListRequested = false;
bool g_bPickListPaged = false;
// The developer entry's list control on its own dialog form, while it is
// up; it goes once its dialog has left the screen.
std::unique_ptr<FeListControl> g_pListControl;
Gui::FormItem g_ListControlForm;
bool g_bListControlRequested = false;
// Set by the form's event handler and acted on later in the poll, because the handler runs on the
// very form that is to be killed.
bool g_bListControlLeaving = false;

void Log(const char* pszLine) { GameApp::Log(20, "GameApp", "%s", pszLine); }

void CreateDialog() {
  if (g_FeDialog != nullptr) {
    // One dialog only: the one there is kept.
    QebAssertFailed(__FILE__, __LINE__, "!g_FeDialog");
    return;
  }
  g_FeDialog = new FeStandardDialog();
}

// Clearing the pointer after the delete lets IsDialogVisible and TickDialog, which test it, be
// called with no dialog present.
void DestroyDialog() {
  if (g_FeDialog == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "g_FeDialog");
    return;
  }
  delete g_FeDialog;
  g_FeDialog = nullptr;
}

bool IsDialogVisible() { return g_FeDialog != nullptr && g_FeDialog->IsVisible(); }

void TickDialog() {
  if (g_FeDialog != nullptr) g_FeDialog->Tick();
}

HRESULT HideScreensAction(const void*) {
  FeScreenManager::HideScreens(Gui::GetMainRoot());
  Log("FeScreenManager: HideScreens at match start");
  return S_OK;
}

HRESULT StartBackgroundAction(const void*) {
  FeScreenManager::StartBackground();
  Log("FeScreenManager: StartBackground on the return to the front end");
  return S_OK;
}

// Without a dialog the request is dropped, since PollWidgetsDialog has already cleared its flag.
// g_bWidgetsShown is set only after Show, and from then on the poll asks for a result.
void ShowWidgetsDialog() {
  if (g_FeDialog == nullptr) return;
  g_FeDialog->Show(Gui::GetMainRoot(), 0, 0x7FFu, Gui::Text("Widgets.Dialog.Title"),
                   Gui::Text("Widgets.Dialog.Body"), Gui::Text("Widgets.Dialog.Yes"),
                   Gui::Text("Widgets.Dialog.No"), Gui::Text(), true, FeStandardDialog::kHighlight_ButtonB);
  g_bWidgetsShown = true;
  Log("Widgets.Dialog: the standard dialog shows over the Widgets screen");
}

// Handles both ends of the dialog's life in one pass: a waiting request is shown when the screen
// stack is idle, then the result of a shown dialog is read. Each flag is cleared as it is served,
// so a request shows one dialog and an answer is logged once.
void PollWidgetsDialog() {
  if (g_bWidgetsRequested && FeScreenManager::IsIdle()) {
    g_bWidgetsRequested = false;
    ShowWidgetsDialog();
  }
  if (!g_bWidgetsShown || g_FeDialog == nullptr) return;
  const int32_t iResult = g_FeDialog->GetResult();
  if (iResult == FeStandardDialog::kDialogResult_Showing) return;
  g_bWidgetsShown = false;
  g_WidgetsAnswer = iResult;
  char szLine[128];
  std::snprintf(szLine, sizeof(szLine), "Widgets.Dialog: answered with result %d by GUI user %d", iResult,
                g_FeDialog->GetResultUser());
  Log(szLine);
}

void PickListObserver(uint32_t uIdLow, uint32_t uIdHigh, int32_t iEvent, void*) {
  char szLine[128];
  std::snprintf(szLine, sizeof(szLine),
                "Widgets.PickList: the observer is told event %d for entry id %u (high %u)",
                static_cast<int>(iEvent), static_cast<unsigned>(uIdLow), static_cast<unsigned>(uIdHigh));
  Log(szLine);
}

// The test bar closed itself when the entry was chosen; it opens again
// once the pick list has gone, so that other entries can be tried.
void ReopenTestBar() {
  Gui::TestItem bar = Gui::GetTestRoot();
  if (bar.IsValid()) bar->SetOpen(0, true);
}

// Builds a one-based text key: index 0 gives Entry1, 11 gives Entry12 and 12 wraps to Entry1.
// Taking the array by reference keeps its length of 40 in sizeof; a plain pointer parameter would
// give the size of a pointer.
void WidgetsEntryKey(uint32_t uIndex, char (&szKey)[40]) {
  std::snprintf(szKey, sizeof(szKey), "Widgets.PickList.Entry%u", static_cast<unsigned>(uIndex % 12 + 1));
}

// Entry ids count up from kWidgetsPickListFirstId: 1000 to 1011 for the scrolling list, 1000 to
// 1006 for the paged one. The observer is added before Show, so it is in place before the player
// can answer.
void ShowWidgetsPickList() {
  // The paged list: seven entries on the left and right columns of rows
  // 0-2, a page of six and a page of one.
  const uint32_t uEntries = g_bPickListPaged ? 7 : kWidgetsPickListEntries;
  g_pPickList = g_bPickListPaged
                    ? new FePickList(Gui::Hash("ScreenPickListPaged"), 2, 0, true)
                    : new FePickList(Gui::Hash("ScreenPickListNew"), kWidgetsPickListRows, 0, false);
  for (uint32_t i = 0; i < uEntries; ++i) {
    char szKey[40];
    WidgetsEntryKey(i, szKey);
    g_pPickList->AddItem(Gui::Text(szKey), Gui::Text(), kWidgetsPickListFirstId + i, 0);
  }
  g_pPickList->AddObserver(&PickListObserver, nullptr);
  g_pPickList->Show();
  Log(g_bPickListPaged
          ? "Widgets.PagedList: a paged pick list of 7 entries on 6 buttons shows over the Widgets screen"
          : "Widgets.PickList: a pick list of 12 entries in 4 rows shows over the Widgets screen");
}

// Gets the entry's index, which was given to AddEntry as the first argument. It is called from
// inside the control's HandleEvent, so it only asks for the dialog's removal and leaves destroying
// the control to PollWidgetsListControl.
void ListControlChosen(uint32_t uIndex, uint32_t) {
  char szLine[96];
  std::snprintf(szLine, sizeof(szLine), "Widgets.ListControl: entry %u is chosen",
                static_cast<unsigned>(uIndex));
  Log(szLine);
  if (g_ListControlForm.IsValid()) FeScreenManager::RemoveDialog(g_ListControlForm, 0);
}

// The dialog form's events: the control first, then back and the leaving
// of the stack.
bool ListControlFormHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  // The pointer can be null here: the form is created and shown before the control is constructed,
  // and an event may arrive in between.
  if (g_pListControl && g_pListControl->HandleEvent(pEvent)) return true;
  if (pEvent->GetType() == Gui::kEvent_Back) {
    Log("Widgets.ListControl: backed out");
    if (g_ListControlForm.IsValid()) FeScreenManager::RemoveDialog(g_ListControlForm, 0);
    return true;
  }
  if (pEvent->GetType() == FeScreenManager::kEvent_DialogRemoved) g_bListControlLeaving = true;
  return false;
}

// Makes the form first and the control on top of it. The order of buttons, entries, Lock and focus
// matters: AddEntry refuses entries once the list is locked, and FocusFirstButton looks for a
// visible button, which the refresh inside Lock provides.
void ShowWidgetsListControl() {
  Gui::GridItem root = Gui::GetMainRoot();
  g_ListControlForm =
      Gui::FormItem(root.CreateChild(Gui::Hash("ScreenListControl"), &ListControlFormHandler));
  if (!g_ListControlForm.IsValid()) {
    Log("Widgets.ListControl: the form \"ScreenListControl\" could not be made");
    return;
  }
  g_ListControlForm.SetUserMask(1u);
  FeScreenManager::ShowDialog(g_ListControlForm, 0);
  g_pListControl =
      std::make_unique<FeListControl>(g_ListControlForm, 4, Gui::Hash("ListUp"), Gui::Hash("ListDown"),
                                      Gui::Hash("ListAbove"), Gui::Hash("ListBelow"));
  std::vector<Gui::Hash> names;
  // Five names serve a control of four buttons, because SetButtons expects one more than the
  // count.
  for (int32_t i = 0; i < 5; ++i) names.push_back(Gui::Hash(("ListButton" + std::to_string(i)).c_str()));
  g_pListControl->SetButtons(names);
  for (uint32_t i = 0; i < kWidgetsPickListEntries; ++i) {
    char szKey[40];
    WidgetsEntryKey(i, szKey);
    g_pListControl->AddEntry(FePickListImplInterface::Localised(Gui::Text(szKey)), &ListControlChosen, i, 0);
  }
  g_pListControl->Lock();
  g_pListControl->FocusFirstButton(0);
  Log("Widgets.ListControl: a list control of 12 entries on 4 buttons shows over the Widgets screen");
}

void PollWidgetsListControl() {
  if (g_bListControlRequested && FeScreenManager::IsIdle()) {
    g_bListControlRequested = false;
    ShowWidgetsListControl();
  }
  // Waits until the stack has finished removing the dialog. The control goes before the form,
  // since it still holds a handle to it.
  if (g_bListControlLeaving && FeScreenManager::IsIdle()) {
    g_bListControlLeaving = false;
    g_pListControl.reset();
    g_ListControlForm.Kill();
    ReopenTestBar();
    Log("Widgets.ListControl: the list control has gone; the test menu bar is open again");
  }
}

void PollWidgetsPickList() {
  if (g_bPickListRequested && FeScreenManager::IsIdle()) {
    g_bPickListRequested = false;
    ShowWidgetsPickList();
  }
  // Let go once it has answered and its dialog has left the screen.
  if (g_pPickList && g_pPickList->IsClosed() && FeScreenManager::IsIdle()) {
    g_pPickList = nullptr;
    ReopenTestBar();
    Log(g_bPickListPaged ? "Widgets.PagedList: the pick list has gone; the test menu bar is open again"
                         : "Widgets.PickList: the pick list has gone; the test menu bar is open again");
  }
}

}  // namespace

void InstallHooks() {
  Platform::StandardDialogHooks hooks;
  hooks.pfnCreate = &CreateDialog;
  hooks.pfnDestroy = &DestroyDialog;
  hooks.pfnIsVisible = &IsDialogVisible;
  hooks.pfnTick = &TickDialog;
  Platform::SetStandardDialogHooks(hooks);
  GameFlow::SetAction(GameFlow::kAction_CloseFrontEndScreens, &HideScreensAction);
  GameFlow::SetAction(GameFlow::kAction_StartFrontEndBackground, &StartBackgroundAction);
}

// The name written to Name is what screen changes are asked for by, so "Widgets" here and in the
// request functions must stay the same. Index 5, for example, gives "Screen5". The handler comes
// from new and no pointer to it is kept here.
FeBaseScreenHandler* CreateHandler(uint32_t uIndex, Gui::Hash& Name) {
  char szName[32];
  if (uIndex == 0)
    std::snprintf(szName, sizeof(szName), "Title");
  else if (uIndex == kWidgetsScreen)
    std::snprintf(szName, sizeof(szName), "Widgets");
  else
    std::snprintf(szName, sizeof(szName), "Screen%u", static_cast<unsigned>(uIndex));
  Name = Gui::Hash(szName);
  auto* pHandler = new FeBaseScreenHandler(Gui::Hash("ScreenForm"), uIndex == 0 ? 0 : 2);
  pHandler->SetName(szName);
  return pHandler;
}

// The type factories are added before the screen manager starts, so that screens, buttons and
// progress bars can be created by type from then on. The handler factory is likewise set before
// Init. A repeated call returns early and registers nothing twice.
void Start() {
  if (g_bStarted) return;
  Gui::TypeLibAdd(FeBaseScreen::g_TypeId, &FeBaseScreen::Factory);
  Gui::TypeLibAdd(FeButtonItemImpl::g_TypeId, &FeButtonItemImpl::Factory);
  Gui::TypeLibAdd(FeProgressBarImpl::g_TypeId, &FeProgressBarImpl::Factory);
  FeBackground::Init();
  FeScreenManager::SetHandlerFactory(&CreateHandler);
  FeScreenManager::Init();
  g_bStarted = true;
  Log("Front-end screens: least form, every screen-table entry shows the screen form \"ScreenForm\"");
}

void Update() {
  if (!g_bStarted) return;
  FeBackground::Update();
  FeScreenManager::Update();
  PollWidgetsDialog();
  PollWidgetsPickList();
  PollWidgetsListControl();
}

// Lets go of the developer widgets first, then takes down what Start set up in reverse order. The
// standard dialog gives up its form here, but the object itself stays until DestroyDialog deletes
// it.
void Shutdown() {
  if (!g_bStarted) return;
  // The overlay service the developer entry started lets its panel go
  // while the GUI is still up.
  if (g_pOverlays) {
    g_pOverlays->Clear();
    g_pOverlays->RemoveTask();
    g_pOverlays = nullptr;
  }
  if (g_FeDialog != nullptr) g_FeDialog->ReleaseForm();
  g_pPickList = nullptr;
  g_bPickListRequested = false;
  g_pListControl.reset();
  g_ListControlForm.Kill();
  g_bListControlRequested = g_bListControlLeaving = false;
  FeScreenManager::Shutdown();
  FeScreenManager::SetHandlerFactory(nullptr);
  FeBackground::Shutdown();
  Gui::TypeLibRemove(FeProgressBarImpl::g_TypeId);
  Gui::TypeLibRemove(FeButtonItemImpl::g_TypeId);
  Gui::TypeLibRemove(FeBaseScreen::g_TypeId);
  g_bStarted = false;
  g_bWidgetsRequested = g_bWidgetsShown = false;
}

bool IsStarted() { return g_bStarted; }

void RequestWidgetsDialog() {
  if (!g_bStarted) return;
  FeScreenManager::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Widgets"), 0);
  g_bWidgetsRequested = true;
}

int32_t GetWidgetsAnswer() { return g_WidgetsAnswer; }

// Refused while a list control is up or already requested, so there is at most one. The pointer
// stays set until the poll resets it, which also covers the time the dialog takes to leave the
// screen.
void RequestWidgetsListControl() {
  if (!g_bStarted || g_pListControl || g_bListControlRequested) return;
  FeScreenManager::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Widgets"), 0);
  g_bListControlRequested = true;
}

void RequestWidgetsPickList(bool bPaged) {
  if (!g_bStarted || g_pPickList || g_bPickListRequested) return;
  // Stored only after the guard, because the poll still reads it to word the closing log line of a
  // list that is up.
  g_bPickListPaged = bPaged;
  FeScreenManager::ChangeScreen(Gui::GetMainRoot(), Gui::Hash("Widgets"), 0);
  g_bPickListRequested = true;
}

// Uses a running service if there is one; g_pOverlays is then left as it was, so Shutdown takes
// down only a service started here. Without a task manager nothing is posted.
void ShowWidgetsOverlay() {
  if (OverlayMan::GetInstance() == nullptr) {
    TaskManager* pTasks = TaskManager::GetInstance();
    if (pTasks == nullptr) return;
    g_pOverlays = new OverlayMan;
    if (pTasks->AddTask(g_pOverlays.Get(), kRootTaskId) == kTaskIdInvalid) {
      Log("Widgets.Overlay: the overlay service could not be started");
      g_pOverlays = nullptr;
      return;
    }
  }
  OverlayMan* pOverlays = OverlayMan::GetInstance();
  pOverlays->AddNotification(OverlayMan::kMilestoneQueue, "Widgets.Overlay.Title", "Widgets.Overlay.Message",
                             OverlayMesh(), 3.0f, 0.0f, 10.0f);
  Log(pOverlays->IsEnabled() ? "Widgets.Overlay: a milestone notice at 3 / 10 is queued"
                             : "Widgets.Overlay: overlays are switched off");
}

}  // namespace FeFrontEnd
