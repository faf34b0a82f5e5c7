#include "qeb/qebplatform/QebPlatformGamer.h"

#include "qeb/qebplatform/QebPlatformGamerImpl.h"

namespace QebPlatform {

Gamer Gamer::CreateLocal(uint64_t uCode, const XtsString& name) {
  return uCode != 0 ? Gamer(new GamerImpl(nullptr, uCode, name, nullptr)) : Gamer();
}

bool Gamer::operator==(const Gamer& other) const {
  return IsValid() && other.IsValid() && GetCode() == other.GetCode();
}

uint64_t Gamer::GetCode() const { return IsValid() ? GetImpl()->GetCode() : 0; }
uint64_t Gamer::GetUniqueId() const { return IsValid() ? GetImpl()->GetUniqueId() : 0; }

XtsString Gamer::GetName(bool bGamerNameOnly) const {
  if (!IsValid()) return XtsString("[Invalid Gamer]");
  if (GetImpl()->HasPersonalName() && !bGamerNameOnly) return GetImpl()->GetPersonalName();
  return GetImpl()->GetName();
}

Result Gamer::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Failure; }
uint32_t Gamer::GetChangeCount() const { return IsValid() ? GetImpl()->GetChangeCount() : 0; }
Login Gamer::GetLogin() const { return IsValid() ? Login(GetImpl()->GetLogin()) : Login(); }
uint64_t Gamer::GetClanCode() const { return IsValid() ? GetImpl()->GetClanCode() : 0; }
XtsString Gamer::GetClanName() const { return IsValid() ? GetImpl()->GetClanName() : XtsString("[Invalid Gamer]"); }

void Gamer::SetClan(const XtsString& name, uint64_t uCode) {
  if (IsValid()) GetImpl()->SetClan(name, uCode);
}

bool Gamer::IsPartyMember() const { return IsValid() && GetImpl()->IsPartyMember(); }
bool Gamer::HasBan(int32_t iType) const { return IsValid() && GetImpl()->HasBan(iType); }

void Gamer::InsertBan(int32_t iType) {
  if (IsValid()) GetImpl()->InsertBan(iType);
}

void Gamer::RemoveBan(int32_t iType) {
  if (IsValid()) GetImpl()->RemoveBan(iType);
}

void Gamer::InsertInvolved(int32_t iType) {
  if (IsValid()) GetImpl()->InsertInvolved(iType);
}

void Gamer::RemoveInvolved(int32_t iType) {
  if (IsValid()) GetImpl()->RemoveInvolved(iType);
}

void Gamer::SetPresence(const char* pszMode) {
  if (IsValid()) GetImpl()->SetPresence(pszMode);
}

}  // namespace QebPlatform

namespace QebPlatform {

Awarder Gamer::GetAwarder() const { return IsValid() ? Awarder(GetImpl()->GetAwarder()) : Awarder(); }

void Gamer::AwardAchievement(const char* pszName) {
  if (IsValid()) GetImpl()->AwardAchievement(pszName);
}

bool Gamer::HasAchievement(const char* pszName) const { return IsValid() && GetImpl()->HasAchievement(pszName); }

}  // namespace QebPlatform
