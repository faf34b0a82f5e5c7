/*
 * Writes a checksum as eight hex digits between spaces, ahead of the base's text: 0x1a2b gives "
 * 00001a2b ".
 */
#include "game/effects/EffectsData.h"

#include <cstdio>

namespace EffectsData {

std::string ChecksumText(uint32_t uChecksum, const std::string& strBase) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), " %08x ", uChecksum);
  return sz + strBase;
}

}  // namespace EffectsData
