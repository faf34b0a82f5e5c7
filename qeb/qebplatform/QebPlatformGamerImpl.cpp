#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
[[maybe_unused]] static const int32_t g_QebPlatformGamerRealm = QebPlatform::RealmRegister("QebPlatform::Gamer");

namespace QebPlatform {

bool GamerImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Gamer || ObjectImpl::IsKindOf(eClassId);
}

}  // namespace QebPlatform
