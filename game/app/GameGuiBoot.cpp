#include "game/app/GameGuiBoot.h"

#include <memory>

#include "game/app/GameApp.h"
#include "game/app/GameGuiKeyboard.h"
#include "game/app/GameOptions.h"
#include "game/frontend/FeFrontEnd.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiKeyboardReader.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/gui/GuiWebcamItem.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/TaskMan.h"

namespace {

constexpr const char* kGameGuiCoreResource = "Gui core";

// The text fields' keyboard reader, while the GUI runs.
std::unique_ptr<GameGuiKeyboard> g_pGameGuiKeyboard;

void GameGuiBootRelease(void*) {
  FeFrontEnd::Shutdown();
  Gui::Shutdown();
  Gui::SetMillisecondClock(nullptr);
  Gui::TextEditItemImpl::SetStopQuery(nullptr);
  Gui::SetKeyboardReader(nullptr);
  g_pGameGuiKeyboard.reset();
}

void GameGuiBootLog(const char* pszLine) { GameApp::Log(20, "GameApp", "%s", pszLine); }

bool GameGuiBootOption(const char* pszPath) {
  bool bValue = false;
  GameOptions::GetBool(pszPath, bValue);
  return bValue;
}

float GameGuiBootFloat(const char* pszPath) {
  float fValue = 0.0f;
  GameOptions::GetFloat(pszPath, fValue);
  return fValue;
}

// The developer switch "?GuiTestMenu": the "GuiTest" bar shows and takes
// GUI user 0's focus; its "Gui" drop-down lists what the GUI draws.
void GameGuiBootNothing(Gui::TestItem) {}

// The webcam entry shows the camera's feed at the screen's top right, or
// stops it when it is shown.
void GameGuiBootWebcam(Gui::TestItem) {
  Gui::BaseItem root = Gui::GetWebcamRoot();
  if (!root.IsValid()) return;
  auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(root.Get());
  if (pWebcam->GetWebcamInstance() != nullptr) {
    pWebcam->ReleaseResources();
    GameGuiBootLog("GuiWebcam: the feed is stopped");
  } else {
    pWebcam->StartWebcam(0, Gui::Placement());
    if (pWebcam->GetWebcamInstance() == nullptr)
      GameGuiBootLog("GuiWebcam: no movie instance can be made: nothing is shown");
    else
      GameGuiBootLog(pWebcam->HasFeed() ? "GuiWebcam: the camera's feed shows at the top right"
                                        : "GuiWebcam: the webcam rectangle is made, with no feed");
  }
}

// A two-button standard dialog over the "Widgets" screen.
void GameGuiBootWidgetsDialog(Gui::TestItem) { FeFrontEnd::RequestWidgetsDialog(); }

// The overlay notices' service and a notice with its progress bar.
void GameGuiBootWidgetsOverlay(Gui::TestItem) { FeFrontEnd::ShowWidgetsOverlay(); }

// A scrolling pick list of twelve entries over the "Widgets" screen.
void GameGuiBootWidgetsPickList(Gui::TestItem) { FeFrontEnd::RequestWidgetsPickList(false); }

// The paged pick list and the list control, each over the "Widgets" screen.
void GameGuiBootWidgetsPagedList(Gui::TestItem) { FeFrontEnd::RequestWidgetsPickList(true); }
void GameGuiBootWidgetsListControl(Gui::TestItem) { FeFrontEnd::RequestWidgetsListControl(); }

void GameGuiBootShowTestMenu() {
  Gui::TestItem root = Gui::GetTestRoot();
  if (!root.IsValid()) return;
  root.AddTest("Gui.Cursor", Gui::Text("Cursor"), Gui::Text("PointerCursor"), &GameGuiBootNothing);
  root.AddTest("Gui.Text", Gui::Text("Text items"), Gui::Text("fit scroll fade"), &GameGuiBootNothing);
  root.AddTest("Gui.Webcam", Gui::Text("Webcam"), Gui::Text("176 x 144"), &GameGuiBootWebcam);
  root.AddTest("Widgets", Gui::Text("Widgets"), Gui::Text(""), nullptr);
  root.AddTest("Widgets.Dialog", Gui::Text("Dialog"), Gui::Text("two buttons"), &GameGuiBootWidgetsDialog);
  root.AddTest("Widgets.Overlay", Gui::Text("Overlay"), Gui::Text("3 / 10"), &GameGuiBootWidgetsOverlay);
  root.AddTest("Widgets.PickList", Gui::Text("Pick list"), Gui::Text("12 entries"), &GameGuiBootWidgetsPickList);
  root.AddTest("Widgets.PagedList", Gui::Text("Paged list"), Gui::Text("7 entries"), &GameGuiBootWidgetsPagedList);
  root.AddTest("Widgets.ListControl", Gui::Text("List control"), Gui::Text("12 entries"),
               &GameGuiBootWidgetsListControl);
  root.AddTest("Gui", Gui::Text("Gui"), Gui::Text(""), nullptr);
  root->SetOpen(0, true);
  GameGuiBootLog("GuiTest: the test menu bar shows for GUI user 0 (\"?GuiTestMenu\")");
}

}  // namespace

void GameGuiBuildParams(Gui::InitParams& params) {
  params = Gui::InitParams();
  params.PointerXChannel = InputSystem::FindChannel("PointerPosNormalisedX");
  params.PointerYChannel = InputSystem::FindChannel("PointerPosNormalisedY");
  params.DebugChannel = GameGuiBootOption("?DemoRezzed") ? -1 : InputSystem::FindChannel("DebugMenu");
  const char* const apszDirections[4] = {"NavigateUp", "NavigateDown", "NavigateLeft", "NavigateRight"};
  for (int32_t i = 0; i < 4; ++i) params.NavigateChannels[i] = InputSystem::FindChannel(apszDirections[i]);
  params.SelectChannel = InputSystem::FindChannel("Select");
  params.CancelChannel = InputSystem::FindChannel("Cancel");
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) {
    params.CursorNames[u][0] = "PointerCursor";
    params.CursorNames[u][1] = "HandCursorNormal";
    params.CursorNames[u][2] = "HandCursorPoint";
    params.CursorNames[u][3] = "HandCursorGrab";
  }
  uint32_t uFontSize = 0;
  GameOptions::GetUint("LegendFontSize", uFontSize);
  params.LegendPosition = Gui::Point(1024.0f * GameGuiBootFloat("LegendXOffset"),
                                     -0.5f * 576.0f * GameGuiBootFloat("LegendYOffset"));
  params.LegendFontSize = static_cast<uint8_t>(uFontSize > 255u ? 255u : uFontSize);
  params.UserNamePosition = params.LegendPosition;
  params.UserNameFontSize = params.LegendFontSize;
  params.bNetworkNeverLoseFocus = GameGuiBootOption("GUINetworkNeverLoseFocus");
}

HRESULT GameGuiBoot() {
  if (Gui::IsInited()) return S_OK;
  Gui::InitParams params;
  GameGuiBuildParams(params);
  Gui::Init(params);
  // The start cleared the channel kinds the input set-up gave the GUI.
  UserMan::MarkGuiChannels();
  Gui::InitNavigationChannels(&InputSystem::FindChannel);
  Gui::SetNetworkGameQuery(&TaskMan::IsNetworkGame);
  // The GUI's clock (fades, the caret's blink, key repeat) is the logical
  // one, so that a fixed-step run draws the same frames.
  Gui::SetMillisecondClock(&TaskMan::GetTotalTimeMs);
  // An accepted invitation ends any typing: its dialogs take the keys.
  Gui::TextEditItemImpl::SetStopQuery(&Platform::IsInviteCheckDone);
  g_pGameGuiKeyboard = std::make_unique<GameGuiKeyboard>();
  Gui::SetKeyboardReader(g_pGameGuiKeyboard.get());
  RegisterGameGuiResource(kGameGuiCoreResource, &GameGuiBootRelease, nullptr);
  // The pointer shows the arrow over the whole GUI screen.
  Gui::GetMainRoot().SetCursorIndex(0);
  FeFrontEnd::Start();
  if (GameGuiBootOption("?GuiTestMenu")) GameGuiBootShowTestMenu();
  GameApp::Log(20, "GameApp",
               "Gui fonts: least form, each UI TrueType face (\"uifonts:/\") gives a text resource of its name "
               "whose glyphs FreeType draws at %u pixels to the em into one picture per page, without kerning "
               "pairs; flow text is measured from the faces",
               static_cast<unsigned>(Gui::FontDescriptor::kGlyphPixelsPerEm));
  return S_OK;
}
