// The awarder: hands one gamer's awards (named by text) to the target as
// "PortalGivePlayerAwards" requests and repeats the attempt until the
// target confirms each one. Every gamer owns one; the portal updates them
// while it runs and has them resend when the target asks for the awards
// again. The same unit names the ban and involvement types. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformAwardChannel.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/xbase/XString.h"

namespace QebPlatform {

// "kBanType_NoTextChat" .. "kBanType_TooYoung"; "[Invalid BanTypeEnum]" else.
const char* GetBanTypeName(int32_t iValue);
// The first name equal without regard to ASCII case; 8 when none is.
int32_t ParseBanType(const char* pszName);
// "kInvolvedType_Active" .. "kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers";
// "[Invalid InvolvedTypeEnum]" else.
const char* GetInvolvedTypeName(int32_t iValue);
// As ParseBanType; 9 when no name matches.
int32_t ParseInvolvedType(const char* pszName);

class AwarderImpl : public ObjectImpl {
 public:
  enum AwardState : int32_t {
    kAward_Refused = 0,    // refused by the target: retried
    kAward_Pending = 1,    // to be sent, or in flight
    kAward_Confirmed = 2,
  };
  struct Record {
    XString name;
    uint32_t uHash = 0;
    int32_t iState = kAward_Pending;
  };

  // The channel is the gamer's portal (not counted; null: nothing is sent).
  AwarderImpl(AwardChannel* pChannel, uint64_t uGamerCode, const XString& gamerName);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Awarder; }

  // Adds the award at the front unless one of that name's hash is held.
  void Award(const char* pszName);
  // The send step, then the collect step.
  void Update();
  // Every award back to pending, sent at the next update.
  void ResendAll();
  void Detach() { m_pChannel = nullptr; }

  uint64_t GetGamerCode() const { return m_uGamerCode; }
  const XString& GetGamerName() const { return m_GamerName; }
  const std::vector<Record>& GetAwards() const { return m_Awards; }
  bool IsRequestInFlight() const { return static_cast<bool>(m_Request); }
  float GetNextSendTime() const { return m_fNextSend; }

 private:
  void SendStep();
  void CollectStep();

  AwardChannel* m_pChannel;
  uint64_t m_uGamerCode;
  XString m_GamerName;
  std::vector<Record> m_Awards;
  ImplPtr<GopherImpl> m_Request;
  float m_fNextSend = 0.0f;  // nothing is sent before it; 0: at the next update
};

// The game's handle of a gamer's awarder.
class Awarder : public TypedHandle<AwarderImpl, kClassId_Awarder> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Awarder() = default;

  void Award(const char* pszName);
  uint64_t GetGamerCode() const;  // 0
  XString GetName() const;        // "[Invalid Awarder]"
  void ResendAll();
};

}  // namespace QebPlatform
