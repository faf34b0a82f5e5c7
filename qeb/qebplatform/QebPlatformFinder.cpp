/*
 * Wraps a FinderImpl for the game: Create builds, initialises and starts one, and the other calls
 * forward to it or give a default for an empty handle.
 */
#include "qeb/qebplatform/QebPlatformFinder.h"

#include "qeb/qebplatform/QebPlatformPortal.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformFinderRealm, "QebPlatform::Finder", 25);

namespace QebPlatform {

void Finder::Create(const Portal& portal, const std::vector<Gamer>& gamers, Docket& request) {
  std::vector<ImplPtr<GamerImpl>> impls;
  for (const Gamer& gamer : gamers)
    if (gamer.IsValid()) impls.emplace_back(gamer.GetImpl());
  // This reference keeps the request page alive once the caller's docket is emptied on the next
  // line.
  ImplPtr<DataPageImpl> page = request.GetImpl();
  request = Docket();
  // The handle owns the finder before Initialise adds it to the portal, and Start comes last, when
  // its data is set.
  FinderImpl* pImpl = new FinderImpl;
  *this = Finder(pImpl);
  pImpl->Initialise(portal.GetImpl(), impls, page.Get());
  pImpl->Start();
}

void Finder::Stop() {
  if (IsValid()) GetImpl()->Stop();
}

Result Finder::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }

std::vector<Match> Finder::GetMatches() const {
  std::vector<Match> matches;
  if (IsValid())
    for (const ImplPtr<MatchImpl>& match : GetImpl()->GetMatches()) matches.emplace_back(match.Get());
  return matches;
}

}  // namespace QebPlatform
