// Shared pieces of the front-end screen and button tests: navigation
// channels by name, a log of the front-end sounds played, and a recorder of
// the events an item's handler is handed.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/frontend/FeSounds.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiSource.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/SourceData.h"

namespace FeTestSupport {

// Channel numbers of the navigation names: NavigateUp 0 ... SelectRight 12.
inline int32_t ChannelOfName(const char* pszName) {
  for (int32_t i = 0; i < Gui::kNav_Count; ++i)
    if (std::strcmp(pszName, Gui::GetNavigationChannelName(static_cast<Gui::NavigationChannel>(i))) == 0) return i;
  return -1;
}

inline void UseNamedChannels() { Gui::InitNavigationChannels(&ChannelOfName); }

inline std::vector<std::string>& Sounds() {
  static std::vector<std::string> sounds;
  return sounds;
}

// Installs the sound log for the scope (emptied at both ends).
struct SoundLog {
  SoundLog() {
    Sounds().clear();
    FeSounds::SetObserver([](const char* pszEvent) { Sounds().push_back(pszEvent); });
  }
  ~SoundLog() {
    FeSounds::SetObserver(nullptr);
    Sounds().clear();
  }
  const std::vector<std::string>& Played() const { return Sounds(); }
};

struct SeenEvent {
  int32_t iType;
  int32_t iUser;  // -1 for events without one
  Gui::TreeItemImpl* pItem;
};

inline std::vector<SeenEvent>& Seen() {
  static std::vector<SeenEvent> seen;
  return seen;
}

// An item handler that records every event and handles the types in the
// item's user data (a null-terminated int32_t list, or null for none).
inline bool RecordingHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  auto* pUser = Gui::KindOf<Gui::UserEventImpl>(pEvent);
  auto* pItemEvent = Gui::KindOf<Gui::ItemEventImpl>(pEvent);
  Seen().push_back({pEvent->GetType(), pUser != nullptr ? pUser->GetUser() : -1,
                    pItemEvent != nullptr ? pItemEvent->GetItem() : nullptr});
  return false;
}

inline int32_t CountSeen(int32_t iType) {
  int32_t n = 0;
  for (const SeenEvent& e : Seen()) n += e.iType == iType ? 1 : 0;
  return n;
}

// Inputs as the GUI core delivers them.
inline Gui::InputEventImpl Input(int32_t iType, Gui::TreeItemImpl* pItem, int32_t iUser, int32_t iChannel) {
  return Gui::InputEventImpl(iType, pItem, iUser, iChannel, 1, 1.0f);
}

// One frame as the front end runs it: the visible screens and dialogs
// get their graphical pump (popups) and, when asked, are submitted
// (covers); then the screen stack's update.
inline void StackFrame(bool bSubmit) {
  for (int32_t i = 0; i < FeScreenManager::GetVisibleCount(); ++i) {
    FeBaseScreen* p = Gui::KindOf<FeBaseScreen>(FeScreenManager::GetVisibleItem(i).GetObject());
    if (p == nullptr) continue;
    if (p->AreAnyFlags(Gui::kBaseFlag_GraphicalPumpPending)) {
      Gui::RemoveRequest(Gui::kRequest_GraphicalPump, p);
      p->SetFlags(0, Gui::kBaseFlag_GraphicalPumpPending);
      Gui::BaseEventImpl pump(Gui::kEvent_GraphicalPump);
      p->HandleEvent(&pump);
    }
    if (bSubmit) p->Submit(0, Gui::Placement());
  }
  FeScreenManager::Update();
}

// The screens ask the graphical resource manager for their meshes, which
// makes one: it is let go so that later tests build their own.
// A UI tick count and a frame clock the tests set by hand: the front end's
// clips must follow the first and never the second.
namespace uiclock {
inline uint32_t g_uTicks = 0;
inline uint32_t Ticks() { return g_uTicks; }
inline float g_fFrameClock = 0.0f;
inline float FrameClock() { return g_fFrameClock; }
}  // namespace uiclock

inline void ReleaseResourceManager() {
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
}

// The game's own GUI source compiled into files: its English texts become
// the text library's language 0 and its descriptions "FrontEnd.gui".
// Empty on success, else what failed.
inline std::string LoadGameGuiSource(Gui::GuiSourceFiles& files) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + Gui::kGuiSourcePath, std::ios::binary);
  const std::string strSource((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string strWhy;
  if (!Gui::CompileGuiSource(strSource, files, strWhy)) return "the GUI source does not compile: " + strWhy;
  if (!Gui::TextLibImpl::IsInited()) Gui::TextLibImpl::TextLibImplInit();
  const auto& english = files.files.front().second;
  if (!Gui::TextLibImpl::SetLanguageImage(0, english.data(), static_cast<uint32_t>(english.size()), "Eng"))
    return "the English texts do not load";
  const auto& gui = files.files.back().second;
  if (!Gui::DataLib::LoadImage(gui.data(), static_cast<uint32_t>(gui.size()), "FrontEnd.gui"))
    return "the GUI data does not load";
  return std::string();
}

// The GUI with every user enabled, the named navigation channels, the
// front end's screen and button kinds and the game's own GUI data; empty
// on success, else what failed. StopGameGui takes it all down again.
inline std::string StartGameGui(Gui::GuiSourceFiles& files) {
  QebScript::Datum::InitSystem();
  Gui::Init(Gui::InitParams());
  UseNamedChannels();
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) Gui::EnableUser(u, true);
  Gui::TypeLibAdd(FeBaseScreen::g_TypeId, &FeBaseScreen::Factory);
  Gui::TypeLibAdd(FeButtonItemImpl::g_TypeId, &FeButtonItemImpl::Factory);
  return LoadGameGuiSource(files);
}

inline void StopGameGui() {
  FeScreenManager::Shutdown();
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::DataLib::Shutdown();
  Gui::FoundationShutdown();
  ReleaseResourceManager();
}

using test_support::ScopedBootScripts;

}  // namespace FeTestSupport
