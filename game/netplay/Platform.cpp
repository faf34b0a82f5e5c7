#include "game/netplay/Platform.h"

#include "qeb/xbase/QebAssert.h"

int32_t g_InviteCodaCount = 0;

namespace {
QebPlatform::Portal& GlobalPortal() {
  static QebPlatform::Portal s_Portal;
  return s_Portal;
}

QebPlatform::Confab& GlobalConfab() {
  static QebPlatform::Confab s_Confab;
  return s_Confab;
}
}  // namespace

QebPlatform::Portal Platform::GetPortal() { return GlobalPortal(); }

QebPlatform::Confab Platform::GetConfab() { return GlobalConfab(); }

void Platform::SetConfab(const QebPlatform::Confab& confab) { GlobalConfab() = confab; }

void Platform::AddInviteCoda() { ++g_InviteCodaCount; }

void Platform::RemoveInviteCoda() {
  QEB_ASSERT(g_InviteCodaCount > 0);
  if (g_InviteCodaCount > 0) --g_InviteCodaCount;
}
