/*
 * Gives the game handles on a match and its pages, with an empty docket or handle giving an empty
 * one back.
 */
#include "qeb/qebplatform/QebPlatformMatch.h"

#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformMatchRealm, "QebPlatform::Match", 24);

namespace QebPlatform {

Match Match::Create(const Docket& page) {
  const DataPageImpl* pPage = page.GetImpl();
  if (pPage == nullptr) return Match();
  // FromPage's temporary lives until the handle is built.
  return Match(MatchImpl::FromPage(*pPage).Get());
}

Docket Match::GetAppletMatchData() const { return IsValid() ? Docket(GetImpl()->GetAppletMatchData()) : Docket(); }

}  // namespace QebPlatform
