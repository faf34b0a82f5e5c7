// The game's handle of the portal: the signed-in players' session with the
// online service. It lists the gamers the target reported and sends their
// requests.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class Bridge;
class Docket;
class PortalImpl;

class Portal : public TypedHandle<PortalImpl, kClassId_Portal> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Portal() = default;

  // A new portal of the bridge for the logins (none with an auto-portal
  // bridge, which gives all of its own), started.
  void Open(const Bridge& bridge, const std::vector<Login>& logins);
  void Close();
  Result GetResult() const;  // kResult_Success for an empty handle
  uint32_t GetFlags() const;  // 0 for an empty handle
  // The gamers in list order (none for an empty handle).
  void GetGamers(std::vector<Gamer>& out) const;
  std::vector<Gamer> GetGamers() const;
  // Bit n of the capability mask for n = 0 or 1; false otherwise.
  bool HasSocialNetworkCap(uint32_t n) const;
  // Sends the docket's page (the docket is emptied in every case); an empty
  // gopher when this handle or the docket is empty.
  Gopher Send(Docket& docket);
  // "PortalPromptLoginReq"; an empty gopher for an empty handle.
  Gopher PromptLogin(uint32_t uMaxLogins, uint32_t uPadIndex);
  // As a "PortalStopRst" with this result.
  void Stopped(Result result);
};

}  // namespace QebPlatform
