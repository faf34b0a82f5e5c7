// The game's handle of a platform gamer (a signed-in player the online
// service knows). An empty handle answers the defaults given below.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformAwarderImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class GamerImpl;

class Gamer : public TypedHandle<GamerImpl, kClassId_Gamer> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Gamer() = default;
  // A gamer on no portal: it has a code and a name but sends nothing (code
  // 0 gives an empty handle). The game's own players before the platform
  // reports them, and tests, use it.
  static Gamer CreateLocal(uint64_t uCode, const XtsString& name = XtsString("Player"));

  // Both set and of equal gamer codes.
  bool operator==(const Gamer& other) const;
  bool operator!=(const Gamer& other) const { return !(*this == other); }

  uint64_t GetCode() const;      // 0
  uint64_t GetUniqueId() const;  // 0
  // The personal name when set (and not bGamerNameOnly), else the gamer
  // name ("[Invalid Gamer]").
  XtsString GetName(bool bGamerNameOnly = false) const;
  Result GetResult() const;         // kResult_Failure
  uint32_t GetChangeCount() const;  // 0
  Login GetLogin() const;           // empty
  uint64_t GetClanCode() const;     // 0
  XtsString GetClanName() const;    // "[Invalid Gamer]"
  // Needs the gamer on a portal.
  void SetClan(const XtsString& name, uint64_t uCode);
  bool IsPartyMember() const;  // false
  // Ban types 0 to 31; others answer false and change nothing.
  bool HasBan(int32_t iType) const;
  void InsertBan(int32_t iType);
  void RemoveBan(int32_t iType);
  // Sends the whole involvement mask to the target when a bit changes.
  void InsertInvolved(int32_t iType);
  void RemoveInvolved(int32_t iType);
  // Sends "PortalSetOnlinePresence" (needs a text and the gamer on a portal).
  void SetPresence(const char* pszMode);
  Awarder GetAwarder() const;  // empty
  // The portal's achievement award queue (needs the gamer on a portal).
  void AwardAchievement(const char* pszName);
  bool HasAchievement(const char* pszName) const;  // false
};

}  // namespace QebPlatform
