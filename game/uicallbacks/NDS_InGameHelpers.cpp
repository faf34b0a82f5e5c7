/*
 * Stateless helpers that turn ids, packed colours, names, clocks and round state into values a
 * query can show. Indices inside ids start at 1, so TeamIndexOf subtracts one and FillIdList
 * starts there; IsMatchTeam makes the range check that TeamIndexOf leaves out. Nothing is cached
 * here: match, user and round state is read on every call.
 */
#include "game/uicallbacks/NDS_InGameHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebplatform/QebPlatformGamer.h"

namespace NDS_InGame {

int32_t TeamIndexOf(XID context) {
  if (context.GetType() != ES_Types::GAME_TEAM || context.GetIndex() == 0) return -1;
  return static_cast<int32_t>(context.GetIndex()) - 1;
}

bool IsMatchTeam(int32_t iTeam) {
  // IsAlive is asked before GetNumTeams, so the team count is read only while a match
  // specification exists.
  return iTeam >= 0 && MatchSpec::IsAlive() && static_cast<uint32_t>(iTeam) < MatchSpec::GetNumTeams();
}

// The effect is a rotation left by eight bits: 0x80FF4020 (red 0x20, green 0x40, blue 0xFF, alpha
// 0x80) becomes 0xFF402080, or 0xFF4020FF with bFullAlpha.
uint32_t PackColour(uint32_t uSpecColour, bool bFullAlpha) {
  const uint32_t uRed = uSpecColour & 0xFFu;
  const uint32_t uGreen = (uSpecColour >> 8) & 0xFFu;
  const uint32_t uBlue = (uSpecColour >> 16) & 0xFFu;
  const uint32_t uAlpha = bFullAlpha ? 0xFFu : (uSpecColour >> 24) & 0xFFu;
  return uAlpha | (uRed << 8) | (uGreen << 16) | (uBlue << 24);
}

uint32_t PackedTeamColour(uint32_t uTeam, bool bFullAlpha) {
  return PackColour(MatchSpec::GetTeamColour(uTeam), bFullAlpha);
}

std::string ShortenName(const std::string& strName) {
  if (strName.size() <= kMaxNameBytes) return strName;
  // The first 16 characters: a character starts at every byte that is not
  // a continuation byte.
  size_t uEnd = 0;
  uint32_t uChars = 0;
  while (uEnd < strName.size()) {
    if ((static_cast<uint8_t>(strName[uEnd]) & 0xC0u) != 0x80u) {
      // Stopping on the first byte of the 17th character keeps all continuation bytes of the 16th,
      // so no UTF-8 sequence is split.
      if (uChars == kMaxNameBytes) break;
      ++uChars;
    }
    ++uEnd;
  }
  return strName.substr(0, uEnd) + "...";
}

bool PlatformPlayerName(uint32_t uTeam, std::string& strName) {
  // The peep's platform user is its sibling's gamer: one source serves both.
  const QebPlatform::Gamer gamer = UserMan::GetTeamPlatformUser(uTeam);
  if (!gamer.IsValid()) return false;
  strName = ShortenName(gamer.GetName().GetText());
  return true;
}

// A clock of 29.5 shows 30, and 0.4 still shows 1.
int32_t TurnSeconds(float fClock) { return static_cast<int32_t>(fClock + 1.0f); }

bool IsRoundDrawn() {
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  // A negative winner counts as a draw only after the end is signalled, so a round in progress is
  // not reported as drawn.
  return pEnder != nullptr && pStats != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended) &&
         pStats->GetWinningAlliance() < 0;
}

int32_t FillIdList(cNDS_Query& query, uint16_t uType, int32_t n) {
  if (query.m_pStore == nullptr || !query.m_pStore->CreateIDStore()) return -1;
  cVUZ_Filter* pList = query.m_pStore->GetIDList();
  if (pList == nullptr) return -1;
  if (!pList->Allocate(n)) return 0;
  for (int32_t i = 1; i <= n; ++i) pList->Add(XID(uType, static_cast<uint16_t>(i)));
  return pList->GetCount();
}

std::string Printf(const char* pszFormat, ...) {
  char acBuffer[128];
  va_list args;
  va_start(args, pszFormat);
  const int iLength = std::vsnprintf(acBuffer, sizeof(acBuffer), pszFormat, args);
  va_end(args);
  if (iLength < 0) return std::string();
  // vsnprintf returns the length it wanted, not what it wrote: a 200-character result is clipped
  // to the 127 that fit.
  return std::string(acBuffer, static_cast<size_t>(iLength) < sizeof(acBuffer) ? static_cast<size_t>(iLength)
                                                                                 : sizeof(acBuffer) - 1);
}

}  // namespace NDS_InGame
