// The handle of a match search or advert (the finder). Opened on a portal
// with the local gamers and a request page: "AnnounceQuickMatch" hosts a new
// session, advertised under the page's String "SessionName" with room for
// its Uint32 "MaxMembers" (6 when missing or 0), and finds that one match; any
// other request ("DiscoverQuickMatch", "DiscoverTrueMatch") searches the
// advertised sessions of its "SessionName" (of any name when missing). The
// matchmaking layer takes the request up at once.
//
// Copies share the one finder. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class Docket;
class Portal;

class Finder {
 public:
  static constexpr uint32_t kDefaultMaxMembers = 6;

  Finder() = default;  // an empty handle
  // kResult_Running once taken up; kResult_FailedToAnnounceMatch or
  // kResult_FailedDiscoveringMatch when the portal is not running, no
  // gamer is given, the request is empty or no service runs.
  static Finder Open(const Portal& portal, const std::vector<Gamer>& gamers, const Docket& request);

  bool IsValid() const { return m_pRecord != nullptr; }
  // kResult_Success for an empty handle.
  Result GetResult() const;
  bool IsAnnouncing() const { return m_pRecord && m_pRecord->bAnnounce; }
  // The matches found so far (the hosted one for an advert); none once
  // stopped.
  std::vector<Match> GetMatches() const;
  // Stops the search, or takes the advert down (the hosted session stays
  // open for whoever joined it); the result becomes kResult_Success.
  void Close();
  void Release() { m_pRecord.reset(); }

 private:
  struct Record {
    Result eResult = kResult_Pending;
    bool bAnnounce = false;
    uint32_t uSearch = 0;
    uint64_t uHosted = 0;
  };
  std::shared_ptr<Record> m_pRecord;
};

}  // namespace QebPlatform
