// ConfabTarg: this device's side of a confab, the peer-to-peer group of the
// devices in one store lobby. It keeps one remote per device of the group
// (its own device included, through a looper), links them into a full mesh
// by exchanging every device's confab data and the links each has, lets the
// master admit each newcomer once it is linked both ways with every device
// already in, carries the game's match and rival messages, lets the master
// kick a device and elects a new master when the master leaves (roaming).
//
// Upwards it posts pages to the game through the switch's main queue;
// sideways it offers pages to the target through the switch's HandlePage,
// which the online part answers at once (reservations, the sockets it opens
// for confab data of an unknown device).
//
// What a remote may tell this device is checked against who it is: the
// confab data of a device without a remote is taken only from the master's
// remote (or from this device itself), since it makes this device dial the
// address inside; a link or drop must name the sending device as its
// source; a sync or kick comes only from the master's remote; the game's
// own requests (lock, roam, kick, watchdog) come only from the game. Other
// pages are traced and ignored.
//
// Everything runs on the switch's pump thread; no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXCryptPriKey.h"

namespace QebPlatform {

class SwitchImpl;

class ConfabTarg : public ObjectImpl {
 public:
  static constexpr float kWaitSeconds = 90.0f;
  static constexpr uint32_t kWatchdogSeconds = 60;
  static constexpr float kKickSeconds = 5.0f;

  // The trace channel of the confab: its lines go to the hook when one is
  // set, else to the program's log (QebPrintf), each marked "ConfabTarg: ".
  using TraceHook = void (*)(const char* pszLine);
  static TraceHook SetTraceHook(TraceHook pfnHook);
  // The clock of every confab target (null restores QebGetTimeSeconds).
  using Clock = float (*)();
  static void SetClockForTesting(Clock pfnClock);

  // Takes references to all five; reads "DeviceCode" of the own confab data
  // and "ConfabCode" of the confab data, and makes this device's key pair.
  ConfabTarg(QebScript::Datum* pSettings, DataDictImpl* pDict, SwitchImpl* pSwitch, DataPageImpl* pOwnConfabData,
             DataPageImpl* pConfabData);
  // Ends every remote with kResult_Success.
  ~ConfabTarg() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Confab; }

  // A page from the game (or the online part): true when it is one of the
  // confab's own.
  bool HandlePage(DataPageImpl* pPage);
  void Pump();
  // A socket to a device of the group; failed with kResult_ConfabLocked
  // while the confab is locked.
  void AddRemote(SocketTarg* pSocket);
  void KillRival(uint64_t uRivalCode, Result result);
  void SetNewMaster(uint64_t uRivalCode);
  // The rival SetNewMaster named last (0 none): the device the next master
  // election prefers.
  uint64_t GetNewMaster() const { return m_uNewMaster; }
  // The online part's answer to a "ConfabReservationReq", given before the
  // page it was offered returns.
  void AcceptReservation();
  void RefuseReservation();

  bool IsDead() const { return m_State == &ConfabTarg::Pump_Dead; }
  bool IsRunning() const { return m_State == &ConfabTarg::Pump_Running; }
  bool IsLocked() const { return m_bLocked; }
  bool IsRoaming() const { return m_bRoaming; }
  bool GetOnline() const { return m_bOnline; }
  void SetOnline(bool bOnline) { m_bOnline = bOnline; }

  uint64_t GetThisDeviceCode() const { return m_uThisDevice; }
  uint64_t GetConfabCode() const { return m_uConfab; }
  uint32_t GetWatchdog() const { return m_uWatchdog; }
  uint32_t GetRemoteCount() const { return static_cast<uint32_t>(m_Remotes.size()); }
  RemoteTarg* GetRemote(uint32_t i) const { return i < m_Remotes.size() ? m_Remotes[i].Get() : nullptr; }
  RemoteTarg* FindRemote(uint64_t uDevice) const;
  RemoteTarg* GetMaster() const { return m_Master.Get(); }
  bool IsMasterLocal() const { return m_Master && IsLocal(m_Master.Get()); }
  const std::vector<uint64_t>& GetReservations() const { return m_Reservations; }
  uint32_t GetKickCount() const { return static_cast<uint32_t>(m_KickList.size()); }

 private:
  using StateFn = void (ConfabTarg::*)();
  struct Kick {
    float fTime;
    ImplPtr<RemoteTarg> Remote;
  };
  enum FormIndex : uint32_t {
    kForm_Watchdog,
    kForm_Data,
    kForm_Link,
    kForm_Drop,
    kForm_Sync,
    kForm_LockReq,
    kForm_RoamReq,
    kForm_MatchMessage,
    kForm_RivalMessage,
    kForm_RivalKickReq,
    kForm_DeviceKick,
    kForm_TargetMessage,
    kForm_Count
  };

  void Pump_Born();
  void Pump_WaitMaster();
  void Pump_WaitOthers();
  void Pump_Running();
  void Pump_Dead();
  // One pass over the remotes; false when the pump must end (the confab died).
  bool PumpRemotes();
  bool CheckMaster();
  void Die(Result result, const char* pszLine);

  // A page of the protocol, from a remote (null: from the game).
  bool Despatch(DataPageImpl* pPage, RemoteTarg* pFrom);
  void Despatch_ConfabData(DataPageImpl* pPage, RemoteTarg* pFrom);
  void Despatch_ConfabLink(DataPageImpl* pPage);
  void Despatch_ConfabSync(DataPageImpl* pPage);
  void Despatch_ConfabDrop(DataPageImpl* pPage);
  void Despatch_ConfabDeviceKick(DataPageImpl* pPage);
  void Despatch_LockReq(DataPageImpl* pPage);
  void Despatch_RivalMessage(DataPageImpl* pPage);
  void Despatch_RivalKickReq(DataPageImpl* pPage);
  void SyncCheck();

  bool Is(const DataPageImpl* pPage, FormIndex eForm) const;
  bool IsLocal(const RemoteTarg* pRemote) const;
  RemoteTarg* FindLocalRemote() const;
  RemoteTarg* FindRemoteOfRival(uint64_t uRivalCode) const;
  int32_t IndexOf(const RemoteTarg* pRemote) const;
  ImplPtr<DataPageImpl> NewPage(FormIndex eForm);
  ImplPtr<DataPageImpl> NewLink(FormIndex eForm, uint64_t uSource, uint64_t uTarget);
  void PostUp(ImplPtr<DataPageImpl>& page);
  void OfferToTarget(DataPageImpl* pPage);
  void RemoveRivalsOf(RemoteTarg* pRemote);
  float Now() const;

  StateFn m_State = &ConfabTarg::Pump_Born;
  float m_fExpiryTime = 0.0f;
  ImplPtr<SwitchImpl> m_Switch;
  QebPtr<QebScript::Datum> m_pSettings;
  ImplPtr<DataDictImpl> m_pDict;
  ImplPtr<DataPageImpl> m_OwnConfabData;
  ImplPtr<DataPageImpl> m_ConfabData;
  uint64_t m_uThisDevice = 0;
  uint64_t m_uConfab = 0;
  ImplPtr<RemoteTarg> m_Master;
  bool m_bLocked = true;
  bool m_bRoaming = false;
  bool m_bOnline = false;
  std::vector<ImplPtr<RemoteTarg>> m_Remotes;
  ImplPtr<DataFormImpl> m_Forms[kForm_Count];
  QebPtr<IXCryptPriKey> m_pPriKey;
  int32_t m_Response = 0;
  std::vector<uint64_t> m_Reservations;
  std::vector<Kick> m_KickList;
  uint64_t m_uNewMaster = 0;
  uint32_t m_uWatchdog = kWatchdogSeconds;
  float m_fNextWatchdogTick = 0.0f;
};

}  // namespace QebPlatform
