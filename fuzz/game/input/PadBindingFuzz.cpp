// "PadBinding" messages come from the online platform: any sequence of
// operations (known or not), gamers, pad numbers (in range or far out of
// it) and flags, applied with the reconciliation that follows each. The
// map may only grow by one entry a message, and a peep is only ever moved
// to a pad whose source exists.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/game/input/InputFuzzSupport.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"

namespace {

uint32_t Read32(const uint8_t* p) {
  uint32_t u = 0;
  std::memcpy(&u, p, sizeof(u));
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bReady = InputFuzzSupport::Initialise();
  (void)s_bReady;
  if (size > 4096) return 0;
  UserMan::Clear();
  UserMan::ClearPadBindings();
  // Three local players of gamers 1 to 3, the first the primary one, and a
  // guest of the second.
  for (uint64_t uGamer = 1; uGamer <= 3; ++uGamer)
    UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(uGamer), 0));
  UserMan::SetPrimaryPeep(0);
  UserMan::AddGuestPeep(Sibling(QebPlatform::Gamer::CreateLocal(2), 0));
  static const char* const s_apszOps[] = {"Insert", "Remove", "Update", "Swap", "", "insert"};
  constexpr size_t kMessage = 7;
  size_t uMessages = 0;
  for (size_t at = 0; at + kMessage <= size; at += kMessage, ++uMessages) {
    UserMan::PadBinding entry;
    entry.uGamerCode = data[at + 1] % 5;
    entry.nPadIndex = static_cast<int32_t>(Read32(data + at + 2));
    entry.bInvitePending = (data[at + 6] & 1) != 0;
    entry.nSibling = (data[at + 6] & 2) != 0 ? -1 : static_cast<int32_t>(data[at + 6] >> 2);
    UserMan::ApplyPadBinding(s_apszOps[data[at] % 6], entry);
    if (UserMan::GetPadBindings().size() > uMessages + 1) std::abort();
    for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) {
      if (!UserMan::IsPeepActive(p)) continue;
      const int32_t n = UserMan::GetPeepPadIndex(p);
      if (n < -1 || n > 9) std::abort();
    }
  }
  UserMan::Update();
  UserMan::Clear();
  UserMan::ClearPadBindings();
  return 0;
}
