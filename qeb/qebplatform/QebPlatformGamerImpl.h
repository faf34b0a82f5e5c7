// A gamer: a signed-in local player known to the online service, owned by
// the portal that inserted it. Its requests (presence, involvement) go out
// through that portal; a gamer whose result became a failure, or whose
// portal is gone, is detached and sends nothing but keeps its data. Main
// thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformAwarderImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class PortalImpl;

enum BanTypeEnum : int32_t {
  kBanType_NoTextChat = 0,
  kBanType_NoVoiceChat = 1,
  kBanType_NoAvatars = 2,
  kBanType_NoBuddyInvites = 3,
  kBanType_NoMatchInvites = 4,
  kBanType_TooYoung = 5,
  kBanType_NoUGC = 7,  // user-generated content (names, schemes) hidden
  kBanType_Limit = 8,
};

enum InvolvedTypeEnum : int32_t {
  kInvolvedType_Active = 0,
  kInvolvedType_OnlineMenus = 1,
  kInvolvedType_OnlineMatch = 2,
  kInvolvedType_SinglePlayer_Match = 3,
  kInvolvedType_Secondary_User = 4,
  kInvolvedType_LoadingScreen = 5,
  kInvolvedType_ResultsScreen = 6,
  kInvolvedType_OnlineOptional = 7,
  kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers = 8,
};

class GamerImpl : public ObjectImpl {
 public:
  // A gamer of the portal (null: a gamer of no portal, which sends nothing).
  // One with a portal reports its involvement (none) to the target at once.
  GamerImpl(PortalImpl* pPortal, uint64_t uCode, const XtsString& name, LoginImpl* pLogin);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Gamer; }

  PortalImpl* GetPortal() const { return m_pPortal; }
  // The gamer and its awarder send nothing from now on.
  void Detach();
  AwarderImpl* GetAwarder() const { return m_Awarder.Get(); }
  // Through the portal to the achievement award queue; nothing (false)
  // without a portal or a name.
  void AwardAchievement(const char* pszName);
  bool HasAchievement(const char* pszName) const;
  uint64_t GetCode() const { return m_uCode; }
  uint64_t GetUniqueId() const { return m_uUniqueId; }
  const XtsString& GetName() const { return m_Name; }
  const XtsString& GetPersonalName() const { return m_PersonalName; }
  bool HasPersonalName() const { return m_bPersonalName; }
  void SetName(const XtsString& name);
  void SetPersonalName(const XtsString& name);
  Result GetResult() const { return m_Result; }
  // Changes only while pending or running; a result that is neither
  // detaches the gamer from its portal.
  void SetResult(Result result);
  DataPageImpl* GetTargetData() const { return m_TargetData.Get(); }
  void SetTargetData(DataPageImpl* pPage) { m_TargetData = pPage; }
  LoginImpl* GetLogin() const { return m_Login.Get(); }
  uint32_t GetChangeCount() const { return m_uChangeCount; }
  void CountChange() { ++m_uChangeCount; }
  uint32_t GetBanMask() const { return m_uBanMask; }
  uint32_t GetInvolvedMask() const { return m_uInvolvedMask; }
  // Bits 0 to 31; other types change nothing and answer false.
  bool HasBan(int32_t iType) const;
  void InsertBan(int32_t iType) { SetBan(iType, true); }
  void RemoveBan(int32_t iType) { SetBan(iType, false); }
  void InsertInvolved(int32_t iType) { SetInvolved(iType, true); }
  void RemoveInvolved(int32_t iType) { SetInvolved(iType, false); }
  bool IsPartyMember() const { return m_bParty; }
  void SetPartyMember(bool bParty) { m_bParty = bParty; }
  uint64_t GetClanCode() const { return m_uClanCode; }
  const XtsString& GetClanName() const { return m_ClanName; }
  // Needs the gamer on a portal (false otherwise).
  bool SetClan(const XtsString& name, uint64_t uCode);
  // Sends "PortalSetOnlinePresence" with the text; false (nothing sent)
  // without a text or a portal.
  bool SetPresence(const char* pszMode);

 private:
  void SetBan(int32_t iType, bool bSet);
  void SetInvolved(int32_t iType, bool bSet);
  void SendInvolved();

  PortalImpl* m_pPortal;  // not counted: the portal detaches its gamers when it goes
  uint64_t m_uCode;
  XtsString m_Name;
  XtsString m_PersonalName;
  ImplPtr<DataPageImpl> m_TargetData;
  Result m_Result;
  ImplPtr<LoginImpl> m_Login;
  uint64_t m_uUniqueId;
  uint32_t m_uChangeCount = 1;
  uint32_t m_uBanMask = 0;
  uint32_t m_uInvolvedMask = 0;
  bool m_bParty = false;
  uint64_t m_uClanCode = 0;
  XtsString m_ClanName;
  bool m_bPersonalName = false;
  ImplPtr<AwarderImpl> m_Awarder;
};

}  // namespace QebPlatform
