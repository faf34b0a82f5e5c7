#include "game/netplay/Platform.h"

namespace {
QebPlatform::Portal& GlobalPortal() {
  static QebPlatform::Portal s_Portal;
  return s_Portal;
}
}  // namespace

QebPlatform::Portal Platform::GetPortal() { return GlobalPortal(); }
