/*
 * Builds a match from a page's named fields and answers class queries up through ObjectImpl.
 */
#include "qeb/qebplatform/QebPlatformMatchImpl.h"

#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

bool MatchImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Match || ObjectImpl::IsKindOf(eClassId);
}

ImplPtr<MatchImpl> MatchImpl::FromPage(const DataPageImpl& page) {
  // Codes start at 0 and pages at null, so a field that can't be read keeps its empty value and
  // the match is still made.
  uint64_t uCode = 0;
  uint64_t uInvited = 0;
  ImplPtr<DataPageImpl> target;
  ImplPtr<DataPageImpl> applet;
  Result Res = page.Get("ConfabCode", uCode);
  QEB_ASSERT(Res == kResult_Success && "Res == kResult_Success");
  Res = page.GetPage("TargetMatchData", target);
  QEB_ASSERT(Res == kResult_Success && "Res == kResult_Success");
  Res = page.GetPage("AppletMatchData", applet);
  QEB_ASSERT(Res == kResult_Success && "Res == kResult_Success");
  Res = page.Get("InvitedGamerCode", uInvited);
  QEB_ASSERT(Res == kResult_Success && "Res == kResult_Success");
  return new MatchImpl(uCode, target.Get(), applet.Get(), uInvited);
}

}  // namespace QebPlatform
