/*
 * Packs a lobby player's team into a run of zero-terminated strings and unpacks it again. Write
 * and Read are tied only by the order of the strings, so a change to one needs the same change in
 * the other and in kStringCount. Read finds the end of every string first and only then builds a
 * team.
 */
#include "game/netplay/LobbyTeamDescription.h"

#include <cstring>

#include "game/netplay/NetHelper.h"

namespace {

const XString& VerifiedOrEntered(const XString& verified, const XString& entered) {
  return verified.IsEmpty() ? entered : verified;
}

}  // namespace

uint8_t* LobbyTeamDescription::Write(const UserTeam& team, uint8_t* pPos, const uint8_t* pEnd) {
  const XString* const apStrings[] = {&team.GetTeamName(),      &team.GetNoUGCTeamName(),    &team.GetSpeechBank(),
                                      &team.GetGravestones(),   &team.GetHeadAttachment(),   &team.GetEyesAttachment(),
                                      &team.GetMouthAttachment(), &team.GetVictoryDance(), &team.GetFanFare()};
  for (const XString* pString : apStrings) pPos = NetHelper::WriteString(pPos, pEnd, pString->c_str());
  pPos = NetHelper::WriteString(pPos, pEnd, team.UsesRewardBazooka() ? "1" : "0");
  pPos = NetHelper::WriteString(pPos, pEnd, team.UsesRewardGrenade() ? "1" : "0");
  for (uint32_t i = 0; i < kCreatureCount; ++i) {
    pPos = NetHelper::WriteString(pPos, pEnd, VerifiedOrEntered(team.GetVerifiedZarnName(i), team.GetZarnName(i)).c_str());
    pPos = NetHelper::WriteString(pPos, pEnd, team.GetZarnNoUGCName(i).c_str());
  }
  return pPos;
}

bool LobbyTeamDescription::Read(const uint8_t* pData, uint32_t uSize, UserTeam& team) {
  if (pData == nullptr) return false;
  const char* apStrings[kStringCount] = {};
  const uint8_t* pPos = pData;
  const uint8_t* const pEnd = pData + uSize;
  for (const char*& pszString : apStrings) {
    // The search covers just the bytes left before pEnd, so a missing terminator or a block that
    // runs out early ends in false, not in a read past the block.
    const void* pZero = pPos < pEnd ? std::memchr(pPos, 0, static_cast<size_t>(pEnd - pPos)) : nullptr;
    if (pZero == nullptr) return false;
    pszString = reinterpret_cast<const char*>(pPos);
    pPos = static_cast<const uint8_t*>(pZero) + 1;
  }
  UserTeam read;
  read.SetNames(apStrings[0], XString(), apStrings[1]);
  read.SetResources(apStrings[2], apStrings[3], apStrings[4], apStrings[5], apStrings[6], apStrings[7], apStrings[8]);
  read.SetRewardWeapons(std::strcmp(apStrings[9], "0") != 0, std::strcmp(apStrings[10], "0") != 0);
  for (uint32_t i = 0; i < kCreatureCount; ++i) {
    // The creature names follow the first 11 strings in pairs: creature 7 uses 11 + 14 = 25 and 12
    // + 14 = 26, the last index.
    read.SetZarnName(i, apStrings[11 + 2 * i]);
    read.SetZarnNoUGCName(i, apStrings[12 + 2 * i]);
  }
  team = read;
  return true;
}
