/*
 * Draws a user's avatar from the id alone and sends it to the asker in parts. Handle checks the
 * request, has MakePicture build the whole picture, then cuts it up; no picture is stored, since
 * the same id and size give the same pixels again.
 */
#include "tools/storeservice/StoreAvatarRole.h"

#include <algorithm>
#include <string>

#include "sys/store/SysStoreSocialWire.h"

namespace tools {

std::vector<uint8_t> StoreAvatarRole::MakePicture(uint64_t uUser, uint8_t uSize) {
  const uint32_t uEdge = sys::StoreAvatarEdge(uSize);
  // The id's bits, mixed so that neighbouring ids look different.
  uint64_t uBits = uUser * 0x9E3779B97F4A7C15ull;
  // Low bits of a product depend on low bits of the id alone, so higher bits are folded down to
  // where the pattern is read.
  uBits ^= uBits >> 29;
  // Each channel falls in 40 to 199, darker than the ground's 240, so the pattern shows for every
  // id.
  const uint8_t auInk[3] = {static_cast<uint8_t>(40 + (uBits >> 40) % 160), static_cast<uint8_t>(40 + (uBits >> 48) % 160),
                            static_cast<uint8_t>(40 + (uBits >> 56) % 160)};
  std::vector<uint8_t> picture(static_cast<size_t>(uEdge) * uEdge * 4);
  for (uint32_t y = 0; y < uEdge; ++y) {
    for (uint32_t x = 0; x < uEdge; ++x) {
      // At an edge of 32, x from 0 to 6 is cell 0 and x = 7 is cell 1 (35 / 32). Cells 3 and 4
      // then mirror to columns 1 and 0, so the pattern needs 15 bits, 0 to 14.
      const uint32_t uCellX = x * 5 / uEdge;
      const uint32_t uCellY = y * 5 / uEdge;
      const uint32_t uColumn = std::min(uCellX, 4 - uCellX);  // columns 0 to 2, mirrored
      const bool bInk = ((uBits >> (uCellY * 3 + uColumn)) & 1) != 0;
      uint8_t* pPixel = &picture[(static_cast<size_t>(y) * uEdge + x) * 4];
      for (int i = 0; i < 3; ++i) pPixel[i] = bInk ? auInk[i] : 240;
      pPixel[3] = 255;
    }
  }
  return picture;
}

bool StoreAvatarRole::Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in) {
  if (uType != sys::kStoreMsg_RequestAvatar) return false;
  const uint64_t uOf = in.U64();
  const uint8_t uSize = in.U8();
  if (!in.Done() || uSize > sys::kStoreAvatar_Large) {
    m_Host.Drop(uUser, "a malformed avatar request");
    return true;
  }
  if (uOf != uUser && !m_Host.IsUserOn(uOf)) {
    m_Host.Drop(uUser, "an avatar of a user who is not on");
    return true;
  }
  const std::vector<uint8_t> picture = MakePicture(uOf, uSize);
  const uint16_t uEdge = static_cast<uint16_t>(sys::StoreAvatarEdge(uSize));
  // A large picture is 184 * 184 * 4 = 135,424 bytes: four full parts of 32,768 and a last one of
  // 4,352.
  for (size_t uOffset = 0; uOffset < picture.size(); uOffset += sys::kStoreAvatarPartMax) {
    const size_t uCount = std::min<size_t>(sys::kStoreAvatarPartMax, picture.size() - uOffset);
    m_Host.SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_AvatarPart)
                                 .U64(uOf)
                                 .U8(uSize)
                                 .U16(uEdge)
                                 .U16(uEdge)
                                 .U32(static_cast<uint32_t>(uOffset))
                                 .Text(std::string_view(reinterpret_cast<const char*>(picture.data() + uOffset), uCount)));
  }
  return true;
}

}  // namespace tools
