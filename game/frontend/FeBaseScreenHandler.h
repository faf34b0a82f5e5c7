// FeBaseScreenHandler: the controller the screen manager keeps for each
// screen-table entry. It creates the screen item (hidden) from its item
// identifier, receives the item's events, remembers which GUI user opened
// it and when, and reports the time spent on the screen to the analytics
// manager ("TimeOnScreen"). Screen-specific behaviour lives in derived
// handlers, which must set the name.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiHash.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

class FeBaseScreenHandler {
 public:
  static constexpr uint32_t kNumOptions = 10;

  FeBaseScreenHandler(Gui::Hash Identifier, int32_t iGroup);
  virtual ~FeBaseScreenHandler();

  // The screen item, made under parent from the identifier and hidden.
  virtual Gui::Handle CreateScreen(const Gui::Handle& parent);
  // Clears the item's handler, kills it and lets it go.
  virtual void OnScreenClosed();
  virtual void OnScreenCreated() {}
  // Sends a docket of the named data form with the GUI user's gamer code.
  virtual void SendGamerDocket(int32_t iUser, const char* pszFormName);

  void OnScreenOpened();
  int32_t GetGroup() const { return m_Group; }
  // Reported when the derived handler did not set it.
  const XString& GetName() const;
  void SetName(const char* pszName) { m_Name = pszName != nullptr ? pszName : ""; }
  int32_t GetGuiUser() const { return m_GuiUser; }
  Gui::Hash GetIdentifier() const { return m_Identifier; }
  const Gui::BaseItem& GetMenu() const { return m_menu; }
  uint64_t GetOpenedAt() const { return m_OpenedAt; }
  bool GetOption(uint32_t uIndex) const { return uIndex < kNumOptions && m_Options[uIndex] != 0; }
  // Builds the "TimeOnScreen" record and hands it to the analytics manager.
  void LogTimeOnScreen();

  // The screen item's event function: the item's user data is its handler.
  static bool ItemEventHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // The clock of the opening time (null: the engine clock), for tests.
  using ClockMs = uint64_t (*)();
  static void SetClock(ClockMs pfnClock);
  // Sees the records in place of the analytics manager (null: the
  // manager), for tests.
  using AnalyticsSink = void (*)(uint64_t uGamerCode, const QebScript::Datum* pRecord);
  static void SetAnalyticsSink(AnalyticsSink pfnSink);

 protected:
  Gui::Hash m_Identifier;
  Gui::BaseItem m_menu;
  int32_t m_GuiUser = -1;
  int32_t m_Group = 0;
  XString m_Name;
  uint64_t m_OpenedAt = 0;
  uint8_t m_Reserved = 0;
  uint8_t m_Options[kNumOptions] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  XString m_SecondText;
};
