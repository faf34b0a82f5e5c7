// A second program that hosts an online lobby by itself ("/ONLINEHOST"),
// for the program tests that find and join it: waiting until its lobby runs,
// and reading from its log whether its confab took another device in.
#pragma once

#include <string>

#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace zarnstest {

// Until the store service has made the host's lobby and the host's match
// runs on it (the host opens it only once its own start-up is over).
inline bool WaitForOnlineHostsLobby(const ScratchData& host, const test_support::StoreServiceProcess& service,
                                    double dFactor) {
  return service.WaitForLog(" created; owner", static_cast<int>(40000 * dFactor)) &&
         WaitForLogText(host.Root() / "output.txt", "OnlineDevRun: confab kResult_Running; master yes",
                        180.0 * dFactor);
}

// True when one of the host's confab lines names two devices or more.
inline bool OnlineHostsConfabNamedTwoDevices(const std::string& strHostOutput) {
  for (size_t uAt = strHostOutput.find("OnlineDevRun: confab "); uAt != std::string::npos;
       uAt = strHostOutput.find("OnlineDevRun: confab ", uAt + 1)) {
    const std::string strLine = strHostOutput.substr(uAt, strHostOutput.find('\n', uAt) - uAt);
    size_t uCodes = 0;
    for (size_t u = strLine.find(" 0x"); u != std::string::npos; u = strLine.find(" 0x", u + 1)) ++uCodes;
    if (uCodes >= 2) return true;
  }
  return false;
}

}  // namespace zarnstest
