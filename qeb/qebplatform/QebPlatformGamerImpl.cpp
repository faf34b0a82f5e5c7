#include "qeb/qebplatform/QebPlatformGamerImpl.h"

namespace QebPlatform {

bool GamerImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Gamer || ObjectImpl::IsKindOf(eClassId);
}

}  // namespace QebPlatform
