#include "qeb/qebplatform/QebPlatformListedGamerImpl.h"

namespace QebPlatform {

bool BuddyImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Buddy || ObjectImpl::IsKindOf(eClassId);
}

bool BlockImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Block || ObjectImpl::IsKindOf(eClassId);
}

}  // namespace QebPlatform
