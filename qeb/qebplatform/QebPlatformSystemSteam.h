// The system part of the store target: the platform's requests that concern
// the store's overlay and the local user rather than online sessions.
// Awarding achievements (set and stored through the store's statistics, the
// answer leaving on the tenth pass), the overlay's achievements page, web
// page and profiles, other applications (none is launched here), the friend
// list, the installed content folders, the relay between the on-screen
// keyboard method and the game's virtual keyboard, pad-binding updates, a
// local queue of 16 news pages, and the connection-lost dialogs raised when
// the store's servers are lost while the local gamer is in the online menus.
//
// Up to five pumps (member functions) run after each pass's dialog check.
// Everything runs on the switch's pump thread, the store's callbacks
// included (the online part runs them in its update); no lock is taken.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

class SwitchImpl;

class SystemSteam : public SystemImpl {
 public:
  using Pump = void (SystemSteam::*)();
  static constexpr int32_t kPumpSlots = 5;
  static constexpr uint32_t kNoDialog = 0xFFFFFFFFu;
  static constexpr int32_t kAwardPasses = 10;

  // Registers the store's server callbacks.
  SystemSteam();
  // Unregisters them; the queued news pages go with the base.
  ~SystemSteam() override;

  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings, SwitchImpl* pSwitch);
  void Update() override;
  bool HandlePage(DataPageImpl* pPage) override;

  // The first empty entry takes the pump; false (reported) when an entry
  // holds it already or all five are taken.
  bool AddPump(Pump pump);
  // Empties the first entry holding the pump; reported when none does.
  void RemovePump(Pump pump);
  bool HasPump(Pump pump) const;
  void AwardPump();
  void NewsPump();

  uint32_t GetInvolvement() const { return m_uInvolvement; }
  bool IsServersConnected() const { return m_bServersConnected; }
  uint32_t GetMenuDialogCode() const { return m_uMenuDialogCode; }
  uint32_t GetInGameDialogCode() const { return m_uInGameDialogCode; }
  uint32_t GetNewsCheckId() const { return m_uNewsCheckId; }
  const ImplPtr<DataPageImpl>& GetNews(int32_t i) const { return m_News[i]; }

  // The path of another application's program: the install folder (at
  // most 1,023 of its uLength bytes, never past the buffer's uSize) and
  // "<name>.exe" joined by one separator.
  static std::string BuildAppPath(const char* pFolder, uint32_t uLength, uint32_t uSize, const char* pszExecutable);

 private:
  static void OnServerCallback(void* pContext, int32_t iId, const void* pData);
  bool Is(const DataPageImpl* pPage, PageCodeEnum ePage) const;
  void AnswerGopher(uint32_t uGophid, Result result, const DataVector* pAnswers = nullptr);
  uint32_t GophidOf(const DataPageImpl* pPage) const;
  void AwardAchievements(DataPageImpl* pPage);
  bool DialogAck(DataPageImpl* pPage);
  void OpenApp(DataPageImpl* pPage);
  void RelayKeyboard(DataPageImpl* pPage, const char* pszForm);
  void ListContent(DataPageImpl* pPage);
  void FriendList(DataPageImpl* pPage);
  void ControllerConnection(DataPageImpl* pPage);
  void QueueNews(const DataPageImpl& page);
  void RaiseConnectionLost();

  uint32_t m_uNewsCheckId = 0;
  SwitchImpl* m_pSwitch = nullptr;
  int32_t m_iAwardCountdown = 0;
  ImplPtr<DataPageImpl> m_PendingAward;
  bool m_bServersConnected = true;
  uint32_t m_uMenuDialogCode = kNoDialog;
  uint32_t m_uInGameDialogCode = kNoDialog;
  uint32_t m_uInvolvement = 0;
  Pump m_Pumps[kPumpSlots] = {};
  uint32_t m_uCallbacks[3] = {};
};

}  // namespace QebPlatform
