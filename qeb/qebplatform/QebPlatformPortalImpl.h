// The portal: the method object through which the signed-in players use the
// online service. It is opened for logins of the bridge; the target then
// reports each login's gamer and keeps the portal told of gamer changes,
// bans, party membership and capabilities. It owns the gamers, and sends
// their requests through the matron. While it is open it runs the
// program's achievement award queue and its gamers' awarders: it is their
// channel. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformAwardChannel.h"
#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformPortal.h"

namespace QebPlatform {

class MatronImpl;

class PortalImpl : public MethodImpl, public AwardChannel {
 public:
  PortalImpl();
  ~PortalImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Portal; }
  bool HandlePage(DataPageImpl* pPage) override;

  // Takes the bridge's matron, keeps the logins, resolves the page codes and
  // becomes the bridge's child.
  void Initialise(BridgeImpl* pBridge, const std::vector<ImplPtr<LoginImpl>>& logins);
  MatronImpl* GetMatron() const { return m_pMatron; }
  // The bridge that owns this portal.
  BridgeImpl* GetBridge() const { return m_Bridge.Get(); }
  // Hands the page to the matron: a new gopher id, posted; null without a
  // matron (the page is dropped). A portal of another kind (one that keeps
  // the pages, say) may take them itself.
  virtual ImplPtr<GopherImpl> Send(ImplPtr<DataPageImpl>& page);
  // The first gamer whose code or unique id is this code.
  GamerImpl* FindGamer(uint64_t uCode) const;
  const std::vector<ImplPtr<GamerImpl>>& GetGamers() const { return m_Gamers; }
  const std::vector<ImplPtr<LoginImpl>>& GetLogins() const { return m_Logins; }
  bool HasSocialNetworkCap(uint32_t n) const { return n < 2 && (m_uSocialCaps & (1u << n)) != 0; }
  uint32_t GetChangeCount() const { return m_uChangeCount; }
  void Stopped(Result result);

  // The channel of the award queue and the awarders.
  ImplPtr<DataPageImpl> CreateAwardPage(const char* pszForm) override;
  ImplPtr<GopherImpl> SendAwardPage(ImplPtr<DataPageImpl>& page) override { return Send(page); }
  uint32_t GetSwitchAwardRetryDelay() const override;
  uint32_t GetConfigAwardRetryDelay() const override;

 private:
  void StateInitial();
  void StateOpen();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StateWaitKill();
  void StopHandling();
  void FailAndStop(Result result);
  void PostWork(const char* pszForm);
  void InsertGamer(DataPageImpl* pPage);
  void UpdateGamer(DataPageImpl* pPage);
  void RemoveGamer(DataPageImpl* pPage);
  void PartyMembers(DataPageImpl* pPage);
  void ChangeBan(DataPageImpl* pPage, bool bInsert);

  MatronImpl* m_pMatron = nullptr;  // counted
  ImplPtr<BridgeImpl> m_Bridge;
  std::vector<ImplPtr<LoginImpl>> m_Logins;
  uint32_t m_uSocialCaps = 0;
  bool m_bStopReset = false;
  uint32_t m_uChangeCount = 1;
  std::vector<ImplPtr<GamerImpl>> m_Gamers;
  uint32_t m_uOpenAck = 0;
  uint32_t m_uKillAck = 0;
  uint32_t m_uStopRst = 0;
  uint32_t m_uInsertGamer = 0;
  uint32_t m_uUpdateGamer = 0;
  uint32_t m_uRemoveGamer = 0;
  uint32_t m_uInsertBan = 0;
  uint32_t m_uRemoveBan = 0;
  uint32_t m_uResendAchievements = 0;
  uint32_t m_uResendAwards = 0;
  uint32_t m_uPartyMembers = 0;
  uint32_t m_uSocialNetworkCaps = 0;
};

}  // namespace QebPlatform
