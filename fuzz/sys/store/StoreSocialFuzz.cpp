// The store client's decoder of the social roles' messages (rich presence,
// invitations, lobby chat entries, avatar parts): any run of messages
// leaves views that hold to their bounds, and a picture whose handle is
// given has exactly width x height x 4 bytes. The input is a run of chunks
// {u16 length, body}.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sys/store/SysStoreSocial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sys::StoreSocial social;
  std::vector<sys::StoreEvent> events;
  size_t uPos = 0;
  while (size - uPos >= 2) {
    const size_t uLength = std::min<size_t>(data[uPos] | (data[uPos + 1] << 8), size - uPos - 2);
    social.HandleMessage(data + uPos + 2, uLength, events);
    uPos += 2 + uLength;
  }
  for (const sys::StoreEvent& event : events) {
    if (event.iId == 0) std::abort();
    if (event.iId == sys::kStoreCallback_LobbyChatMsg) {
      std::string strEntry;
      uint64_t uSender = 0;
      // The newest entries are kept; an older one may be gone.
      if (social.GetChatEntry(event.uLobby, event.uValue, strEntry, uSender) &&
          (strEntry.empty() || strEntry.size() > sys::kStoreChatEntryMax))
        std::abort();
    }
    if (event.iId == sys::kStoreCallback_AvatarImageLoaded) {
      uint32_t uWidth = 0, uHeight = 0;
      const int32_t iHandle = static_cast<int32_t>(event.uValue);
      if (!social.GetImageSize(iHandle, uWidth, uHeight)) continue;  // given up for a newer picture
      if (uWidth == 0 || uWidth != uHeight || uWidth > 184) std::abort();
      std::vector<uint8_t> bytes(static_cast<size_t>(uWidth) * uHeight * 4);
      if (!social.GetImageRGBA(iHandle, bytes.data(), bytes.size())) std::abort();
    }
  }
  return 0;
}
