// The store client's decoder of the service's answers and callbacks: any
// run of messages leaves a client whose views hold to their bounds.
// The input is a run of chunks {u16 length, body}.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sys/store/SysStoreClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sys::StoreClient client;
  std::vector<sys::StoreEvent> events;
  size_t uPos = 0;
  while (size - uPos >= 2) {
    const size_t uLength = std::min<size_t>(data[uPos] | (data[uPos + 1] << 8), size - uPos - 2);
    client.HandleMessage(data + uPos + 2, uLength, events);
    uPos += 2 + uLength;
  }
  if (client.GetFoundLobbies().size() > sys::kStoreResultsMax) std::abort();
  for (const uint64_t uLobby : client.GetFoundLobbies()) {
    const sys::StoreLobbyRecord* pLobby = client.FindLobby(uLobby);
    if (pLobby == nullptr || pLobby->members.size() > sys::kStoreMembersMax) std::abort();
    size_t uBytes = 0;
    for (const auto& [key, value] : pLobby->data) {
      if (key.empty() || key.size() > sys::kStoreKeyMax || value.size() > sys::kStoreValueMax) std::abort();
      uBytes += key.size() + value.size();
    }
    if (uBytes > sys::kStoreLobbyDataMax) std::abort();
  }
  if (client.GetTextFilter().size() > sys::kStoreTextRulesMax) std::abort();
  for (const std::string& text : client.GetTextFilter())
    if (text.empty() || text.size() > sys::kStoreTextRuleMax || client.IsTextAccepted(text)) std::abort();
  for (const sys::StoreEvent& event : events)
    if (event.iId == 0) std::abort();
  return 0;
}
