// The GUI core: the root items, each GUI user's input, pointer and focus
// state, and the pump that turns the users' channel values into presses,
// releases and pointer events for the focused item.
//
// Once per logic step the game feeds every user's channel values
// (SetInputValue) and calls Pump. The pump rebuilds the hit areas from the
// item tree first, so hover is decided from logical state alone and a run
// without drawing reaches the same state as a drawn one. It ends with a
// layout pass (one event 0 to each item that asked) and serves the kill
// requests. GraphicalUpdate, once per drawn frame, serves the graphical pump
// requests and the release list.
//
// Main thread only; not re-entrant.
#pragma once

#include <cstdint>

#include "game/gui/GuiListItem.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebDefs.h"

class StreamReader;
class StreamWriter;

namespace Gui {

constexpr int32_t kCoreInput_Limit = 124;
// A restored user's lock and disable counts beyond this are refused.
constexpr int32_t kMaxUserCount = 1 << 16;
// A restored hover or focus path deeper than this is refused.
constexpr int32_t kMaxPathDepth = 64;

struct InitParams {
  Point ScreenSize = Point(512.0f, 288.0f);
  Point GuiSize = Point(1024.0f, 576.0f);
  uint32_t ClickChannelMask = 0;  // bit (c mod 32): channel c clicks
  int32_t PointerXChannel = -1;
  int32_t PointerYChannel = -1;
  int32_t DebugChannel = -1;
  int32_t NavigateChannels[4] = {-1, -1, -1, -1};
  int32_t SelectChannel = -1;
  int32_t CancelChannel = -1;
  const char* pszPromptName = "AutoPrompt";
  const char* CursorNames[kMaxUsers][kMaxCursors] = {};
  Point LegendPosition;
  uint8_t LegendFontSize = 0;
  Point UserNamePosition;
  uint8_t UserNameFontSize = 0;
  // The game option "GUINetworkNeverLoseFocus".
  bool bNetworkNeverLoseFocus = false;
};

// Starts the foundation when needed, the screen, and builds "GuiRoot" and
// its six children. All users start disabled and input-locked.
void Init(const InitParams& params);
bool IsInited();
// Locks every user, releases the roots, the deferred lists and the screen.
void Shutdown();
// Gives back what the items and the users' cursors draw with (their text,
// sprite and mesh instances) to the graphical resource manager that made
// it, while that still runs; an item drawn again makes its own anew.
void ReleaseDrawnResources();
// Whether the match is a network game (null: never).
void SetNetworkGameQuery(bool (*pfnIsNetworkGame)());

void Pump();
void Pump(int32_t iUser);
// Serves the graphical pump and release lists, draws the item tree and
// then every user's pointer cursor (pass kCursorPass, under a screen lock).
void GraphicalUpdate();
constexpr const char* kCursorPass = "CursorPass:PPL_PointerCursors";
// The cursor item a user's pointer shows (empty for none), the slot it was
// built for (-1 none) and its hot spot.
BaseItem GetCursorItem(int32_t iUser);
int32_t GetCursorShown(int32_t iUser);
Point GetCursorHotSpot(int32_t iUser);
void ResetAllUsersInput();

void SetInputValue(int32_t iUser, int32_t iChannel, float fValue);
// A user's input banks: both bank indices, both halves of the channel
// values and digital states, and the mask table.
struct UserInputState {
  uint8_t m_ValueBank = 0;
  uint8_t m_StateBank = 0;
  float m_Value[2][kCoreInput_Limit] = {};
  int32_t m_State[2][kCoreInput_Limit] = {};
  uint8_t m_Mask[kCoreInput_Limit] = {};
};
// Copies them out; false (nothing written) for a user outside 0..9.
bool GetUserInputState(int32_t iUser, UserInputState& out);
void SetAnalogChannel(int32_t iChannel);
// False for a channel out of range.
bool IsAnalogChannel(int32_t iChannel);
void SetHoldChannel(int32_t iChannel);
// False for a channel out of range.
bool IsHoldChannel(int32_t iChannel);

void EnableUser(int32_t iUser, bool bEnable);
void LockInput(int32_t iUser, bool bLock);
void LockAllInput(bool bLock);
void LockPointer(int32_t iUser, bool bUnlock);
void SetPointerEnabled(int32_t iUser, bool bEnabled);
void SetCursorOverride(int32_t iUser, bool bOverride, uint32_t uCursorIndex);
bool IsUserEnabled(int32_t iUser);
bool IsInputLocked(int32_t iUser);
int32_t GetInputState(int32_t iUser, int32_t iChannel);

const Point* GetPointerPosition(int32_t iUser);
BaseItem GetFocus(int32_t iUser);
BaseItem GetHover(int32_t iUser);
void SetFocus(int32_t iUser, const BaseItem& item);
void SetHover(int32_t iUser, const BaseItem& item);
TextItem GetPrompt(int32_t iUser);

void SetPrimaryUser(int32_t iUser);
int32_t GetPrimaryUser();

BaseItem GetRoot();
GridItem GetMainRoot();
GridItem GetOverlaysRoot();
TestItem GetTestRoot();
BaseItem GetWebcamRoot();
TextItem GetLegendRoot();
TextItem GetUserNameRoot();

// One user's state for the game's logical snapshots: counts, the pointer
// flag, both halves of every channel's value and state and its mask, then
// the hover and focus paths (2123 bytes with both empty). A load checks
// everything before it changes anything.
HRESULT SaveUser(uint32_t uUser, StreamWriter& writer);
HRESULT LoadUser(uint32_t uUser, StreamReader& reader);

}  // namespace Gui
