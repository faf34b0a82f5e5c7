// FeScreenManager: the front-end screen stack. A table of 20 screens, each
// an FeBaseScreen item made on demand by the entry's handler; at most one
// full screen is shown with up to seven dialogs stacked above it
// (kMaxVisibleScreens items in all). Every change - screen to screen, a
// dialog in, a dialog out - is a transition: a list of steps run one per
// Update (the step pushed last runs first), waiting between them on the
// background animation, the top dialog's popup and the cover-up of the
// item below it. While a transition runs the GUI input of every user is
// locked and the platform UI lock is held; a change asked for meanwhile
// waits in a queue and starts when the running one has finished.
//
// Events sent (directly to the item's HandleEvent, user events carry the
// transition's GUI user): 33 to the incoming and 34 to the outgoing screen
// when a screen change starts, 35 to a screen being hidden, 37 to a dialog
// leaving the stack, 38 to a screen being shown, 40 when the transition has
// finished, 41 to a screen just created, 42 to every dialog on a reset.
//
// Dialog users (the standard dialog, pick lists): ShowDialog puts a dialog
// item on the stack (hidden; it appears with its "In" popup), RemoveDialog
// takes it off after its "Out" popup. The caller keeps its own handle; the
// stack holds another until event 37 has been sent.
//
// A module of free functions over the module's own state. Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiHash.h"

class FeBaseScreenHandler;

namespace FeScreenManager {

constexpr int32_t kMaxVisibleScreens = 8;
constexpr uint32_t kNumScreens = 20;
constexpr uint32_t kScreen_Title = 0;
constexpr uint32_t kNone = ~0u;
// ResetGui's fade in from black: 500 ms (the fade service counts seconds).
constexpr float kResetFadeSeconds = 0.5f;
// How far apart in depth the visible screens are drawn: more than one
// screen's items span (button faces lie 3 behind its plane, the cover 0.5
// in front of it).
constexpr float kStackStep = 8.0f;

enum Event : int32_t {
  kEvent_TransitionIn = 33,
  kEvent_TransitionOut = 34,
  kEvent_Hidden = 35,
  kEvent_DialogRemoved = 37,
  kEvent_Shown = 38,
  kEvent_TransitionDone = 40,
  kEvent_ScreenCreated = 41,
  kEvent_GuiReset = 42,
};

enum TransitionFlag : uint32_t {
  kWait_Background = 0x02u,
  kWait_Unused4 = 0x04u,
  kWait_Unused8 = 0x08u,
  kWait_Popup = 0x40u,
  kWait_Cover = 0x80u,
};

// Fills a table entry: the handler it owns (null: the entry has no screen)
// and the entry's name. Without a factory no entry has a handler.
using HandlerFactory = FeBaseScreenHandler* (*)(uint32_t uIndex, Gui::Hash& Name);
void SetHandlerFactory(HandlerFactory pfnFactory);

void Init();
void Shutdown();
bool IsIdle();
bool IsTransitioning();
// Once per frame by the front end's owner: advances a running transition.
void Update(void* pArg = nullptr);

// Changes to the screen of that name: null when it is already current (or
// no entry has the name), else the incoming entry's handler.
FeBaseScreenHandler* ChangeScreen(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser);
FeBaseScreenHandler* ChangeScreenImmediate(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser);
FeBaseScreenHandler* ChangeScreenTo(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser, bool bImmediate);
void CloseCurrentScreen(uint32_t uUser);
void HideCurrentScreen(uint32_t uUser);

// Puts a dialog on top of the stack; nothing when 8 items are visible.
void ShowDialog(const Gui::Handle& dialog, uint32_t uUser);
// Takes a dialog of the stack off (entry 1 up); a dialog not on the stack
// is reported and nothing happens.
void RemoveDialog(const Gui::Handle& dialog, uint32_t uUser);
void ReplaceDialog(const Gui::Handle& dialog, const Gui::Handle& other);

// Back to a fresh title screen, faded in from black.
void ResetGui();
void CreateTitleScreen();
// Hides the visible screens under parent (remembering them) and stops the
// background; RestoreScreens shows them again and starts it.
void HideScreens(const Gui::Handle& parent);
void RestoreScreens(const Gui::Handle& parent);
void StartBackground();
void StopBackground();
Gui::Hash GetCurrentScreenName();
// Children of the GUI's main root kept in front of the screens.
void AddTopItem(Gui::Hash Name);
void RemoveTopItem(Gui::Hash Name);

// State, for the front end's owner and tests.
int32_t GetVisibleCount();
Gui::Handle GetVisibleItem(int32_t iIndex);
uint32_t GetCurrentScreen();
uint32_t GetTransitionFlags();
uint32_t GetPendingStepCount();
uint32_t GetQueuedChangeCount();
Gui::Handle GetScreen(uint32_t uIndex);
FeBaseScreenHandler* GetHandler(uint32_t uIndex);
// The name of the last background animation a transition played (empty
// when it played none).
const char* GetLastAnimation();
// The transition screen id of the running (or last) transition.
uint32_t GetTransitionScreenId();
// The number of locks held now (the platform UI lock and the GUI input
// lock count as one each).
int32_t GetHeldLocks();

}  // namespace FeScreenManager
