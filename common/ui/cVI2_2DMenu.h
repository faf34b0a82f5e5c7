// cVI2_2DMenu: the container item of the front end, a panel that groups its
// children and switches them on and off together. A menu may carry an
// activator, a registered callback asked whenever the menu's data may have
// changed whether the menu should be active for the current data context;
// its scene keeps such menus in its activator lists and evaluates them
// every update. A menu can be the scene's listener (it hears every event
// the scene sends) and carries a legend text.
//
// A menu draws nothing in the game; it reports its legend to the scene the
// flow shows and its analytics screen once each time it is primed, and an
// accept on it commits through its data binding. Main thread only (the
// 2-D system's update and render).
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_String.h"

class cVI2_2DMenu : public cVI2_2DP {
 public:
  cVI2_2DMenu();
  ~cVI2_2DMenu() override;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_MENU; }
  void Reset() override;
  // Game mode: reports the legend to the scene the flow shows, and the
  // analytics screen once per priming; nothing is drawn. Editing (the UI
  // clock stopped): the menu's outline.
  void Render() override;
  // Press: the click sound, false. Release: the menu's data is committed
  // and the scene left as its binding says.
  bool OnAccept(bool bPressed, int32_t iUser) override;
  // Nothing when unchanged; activating invalidates the menu's tree (which
  // asks the activators below again) and asks the focus for a rebuild
  // unless the menu ignores the focus system.
  void SetActive(bool bActive) override;
  // The same, but activating always marks the children's data and never
  // touches the focus system (rows, highlights and frames of lists).
  void SetActiveForList(bool bActive);
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  bool IsActivated() const override { return m_bActivated != 0; }
  void AfterRefresh() override { m_bActivated = 0; }
  void SetActivated(bool b) override { m_bActivated = b ? 1 : 0; }

  // Asks the activator whether the menu is active for its data context and
  // switches the menu to match; a menu that comes on replays "ON RE-ENTRY".
  void EvaluateActivator();

  // The callback answer that means "leave the decision to the menu".
  static constexpr int32_t kUnimplemented = 777777;

  bool m_bIgnoreNullContext = false;
  bool m_ActivatorState = true;
  bool m_bListener = false;
  bool m_bIgnoreDirtyFocusSystem = false;
  bool m_bDisallowDirtyingDataChildren = false;
  uint32_t m_ActivatorID = 0;
  cVUZ_String m_legendText;
  cVUZ_String m_analyticsScreenName;

  bool IsActivatorRegistered() const { return m_bActivatorRegistered != 0; }
  void SetActivatorRegistered(bool b) { m_bActivatorRegistered = b ? 1 : 0; }
  bool IsAnalyticsPending() const { return m_bAnalyticsPending != 0; }

 protected:
  void OnInvalidated() override;

 private:
  void ChangeActive(bool bActive, bool bForList);
  void RenderEditOutline();
  // The context id the activator is asked about, and whether the answer is
  // to be applied and the context is usable; false: no change at all.
  XID ActivatorContext(bool& rbApply, bool& rbOk);
  void RegisterWithScene();

  uint8_t m_bActivated = 0;
  uint8_t m_bActivatorRegistered = 0;
  uint8_t m_bAnalyticsPending = 0;
  uint8_t m_bMissingReported = 0;
};
