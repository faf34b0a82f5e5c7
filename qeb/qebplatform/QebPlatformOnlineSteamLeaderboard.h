// The online part's leaderboard component, in its least form: it cannot
// reach the store's leaderboards, so every leaderboard request that waits
// for an answer is answered with kResult_Failure, and it keeps the local
// gamer's involvement mask and whether the user is outside a lobby.
// Pump thread only.
#pragma once

#include <atomic>
#include <cstdint>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"

namespace QebPlatform {

class SwitchImpl;

class OnlineSteamLeaderboard {
 public:
  void Setup(const CommonImpl* pCodes, SwitchImpl* pSwitch);
  // True when the page was a leaderboard request (answered); false for
  // "TargetUpdateInvolved" (only noted) and "DialogAck".
  bool HandlePage(DataPageImpl* pPage);
  void SetOutsideLobby(bool bOutside) { m_bOutsideLobby = bOutside; }
  void Update() {}
  // Read from any thread.
  uint32_t GetInvolved() const { return m_uInvolved.load(); }
  uint32_t GetInvolvedPages() const { return m_uInvolvedPages.load(); }

 private:
  const CommonImpl* m_pCodes = nullptr;
  SwitchImpl* m_pSwitch = nullptr;
  bool m_bOutsideLobby = true;
  std::atomic<uint32_t> m_uInvolved{0};
  std::atomic<uint32_t> m_uInvolvedPages{0};
};

}  // namespace QebPlatform
