// ConfabImpl: the platform layer's record of one online match on this
// device: its rivals on every device, the game's match and rival messages
// that arrived and are not yet taken, this device's code and whether it is
// the master. It is a child method of the bridge that owns its portal and
// talks to the confab target only through pages: it opens with
// "ConfabOpenReq" (60 s for "ConfabOpenAck"), sends an empty
// "ConfabWatchdog" once a second from its first update on (also while
// opening and stopping), keeps its rivals from the target's insert, update
// and remove pages and closes with "ConfabKillReq" unless the target stopped
// it ("ConfabStopRst"). When it dies every rival gets its result. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataSizeImpl.h"
#include "qeb/qebplatform/QebPlatformMatchImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRivalImpl.h"

namespace QebPlatform {

class MatronImpl;

class ConfabImpl : public MethodImpl {
 public:
  static constexpr float kWatchdogSeconds = 1.0f;
  static constexpr float kTalkingSeconds = 0.5f;
  // Match and rival messages kept for the game at most; beyond, a message
  // is dropped, so a game that never reads cannot grow the record.
  static constexpr uint32_t kMaxMessages = 1024;

  // The clock of every confab (null restores QebGetTimeSeconds).
  using Clock = float (*)();
  static void SetClockForTesting(Clock pfnClock);

  ConfabImpl();
  ~ConfabImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Confab; }
  bool HandlePage(DataPageImpl* pPage) override;
  void Update() override;

  // Keeps the portal, its matron and bridge and the match ("Match != 0"),
  // and becomes the bridge's child; Start then opens it.
  void Initialise(PortalImpl* pPortal, MatchImpl* pMatch);
  // The same without a portal: the confab is the matron's own child (a
  // device whose target runs in this process) and these are its gamers.
  void Initialise(MatronImpl* pMatron, const std::vector<ImplPtr<GamerImpl>>& gamers, MatchImpl* pMatch);

  bool IsMaster() const { return m_bMaster; }
  // The master's device as last told (this device's own when it is the
  // master, else the sender of the last message from the master); 0 while
  // unknown.
  uint64_t GetMasterDevice() const { return m_uMasterDevice; }
  MatchImpl* GetMatch() const { return m_Match.Get(); }
  uint64_t GetDeviceCode() const { return m_uDeviceCode; }
  // The distinct devices of the rivals still pending, in rival order.
  std::vector<uint64_t> GetDeviceCodes() const;
  uint32_t GetRevision() const { return m_uRevision; }
  const std::vector<ImplPtr<RivalImpl>>& GetRivals() const { return m_Rivals; }
  RivalImpl* FindRival(uint64_t uCode) const;
  bool IsRoaming() const { return m_bRoaming; }
  bool IsStopReceived() const { return m_bStopReceived; }
  float GetSendLoad() const;
  ImplPtr<DataPageImpl> CreateDocket(const char* pszForm) const;
  // The page goes to every device (its own included); the handle is
  // emptied, also when nothing could be sent.
  void SendMatchMessage(ImplPtr<DataPageImpl>& page);
  // The page goes to the device of that rival; the handle is emptied.
  void SendRivalMessage(ImplPtr<DataPageImpl>& page, uint64_t uRivalCode);
  void SetMatchData(DataPageImpl* pPage);
  // The first waiting message of the form, taken; false when none.
  bool TakeMessage(const char* pszForm, ImplPtr<DataPageImpl>& out);
  uint32_t GetMessageCount() const;
  void Lock(bool bYesNo);
  void Roam(bool bYesNo);
  // A page of the form with these fields for the target, sent; what the
  // rivals' voice operations use.
  MatronImpl* GetMatron() const { return m_pMatron; }
  float Now() const;

 private:
  enum FormIndex {
    kInsertRival,
    kUpdateRival,
    kRemoveRival,
    kOpenAck,
    kKillAck,
    kStopRst,
    kMasterSyn,
    kMatchMessage,
    kRivalMessage,
    kVoiceUseSpeakers,
    kVoiceUseHeadset,
    kVoiceData,
    kVoiceSetMicMode,
    kVoiceSetMuted,
    kFormCount
  };
  // Keeps the matron and the match and becomes the parent's child.
  void Attach(MatronImpl* pMatron, MethodImpl* pParent, MatchImpl* pMatch);
  // This device's gamers: the portal's, else those it was given.
  const std::vector<ImplPtr<GamerImpl>>& GetLocalGamers() const;
  GamerImpl* FindLocalGamer(uint64_t uCode) const;
  void StateStarted();
  void StateOpening();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StateFinal();
  void StopHandling();
  void FailAndStop(Result result);
  void SendKill();
  void Send(ImplPtr<DataPageImpl>& page);
  void SendMessage(const char* pszForm, ImplPtr<DataPageImpl>& page, const uint64_t* pRivalCode);
  void InsertRival(const DataPageImpl& page);
  void RemoveRival(const DataPageImpl& page);
  void VoiceData(const DataPageImpl& page);
  // The answer's dialog to the game, and the awaited wait ended with its
  // result when the confab waits for uExpect.
  void TakeAnswer(const DataPageImpl& page, uint32_t uExpect);
  // Awaits the answer of that form ("ConfabOpenAck" or "ConfabKillAck").
  void Await(FormIndex eForm);
  // No other confab of the parent awaits the answer of that code since
  // before this one.
  bool IsFirstToAwait(uint32_t uCode) const;

  MatronImpl* m_pMatron = nullptr;  // counted
  // The bridge (the matron without a portal); not counted: it holds this
  // confab.
  MethodImpl* m_pParent = nullptr;
  ImplPtr<PortalImpl> m_Portal;
  std::vector<ImplPtr<GamerImpl>> m_Gamers;  // without a portal
  ImplPtr<MatchImpl> m_Match;
  bool m_bMaster = false;
  bool m_bRoaming = false;
  bool m_bStopReceived = false;
  uint32_t m_uRevision = 1;
  uint64_t m_uDeviceCode = 0;
  uint64_t m_uMasterDevice = 0;
  uint32_t m_uFormCodes[kFormCount] = {};
  std::vector<ImplPtr<RivalImpl>> m_Rivals;
  std::vector<ImplPtr<DataPageImpl>> m_Messages;
  ImplPtr<DataSizeImpl> m_SizeMeter;
  float m_fSystemDuckingLevel = 1.0f;
  float m_fSystemDuckingTime = 0.0f;
  float m_fDuckingUntil = 0.0f;
  float m_fWatchdogTime = 0.0f;
  uint32_t m_uAwaitSerial = 0;  // when it began to await its open or kill answer
  bool m_bKillSent = false;
  bool m_bMessagesDropped = false;  // said once
};

}  // namespace QebPlatform
