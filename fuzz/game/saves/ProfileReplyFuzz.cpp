// A web service's reply is outside input: any JSON text, read into a data
// tree as the web-service client reads it, merged into the signed-in
// user's profile (with the gamer's save and progress) and into a cached
// player's. Nothing crashes, the save lock is free after each merge, the
// profile's numbers stay in their ranges, and the levels named by the
// reply are only plain short words.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/game/saves/SaveFuzzSupport.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumJson.h"

namespace {

constexpr uint64_t kReplyGamer = 70;

void ProfileReplyFuzzStart() {
  static const bool s_bStarted = [] {
    SaveFuzzSupport::StartWithTemplate("Profile", "");
    return true;
  }();
  (void)s_bStarted;
}

void ProfileReplyFuzzCheck(const PlayerProfile& profile) {
  if (SaveGame::GetLockDepth() != 0) std::abort();
  for (uint32_t i = 0; i < PlayerProfile::kTopCraftedCount; ++i)
    if (profile.GetTopCrafted(i) >= PlayerProfile::kEquipmentCount) std::abort();
  for (float f : {profile.GetTrainingCompletion(), profile.GetCampaignCompletion(), profile.GetBonusCompletion(),
                  profile.GetChallengeCompletion()})
    if (!(f >= 0.0f && f <= 1.0f)) std::abort();
  for (const std::string& strLevel : profile.GetCompletedLevels())
    if (!PlayerProfile::IsSafeLevelName(strLevel.c_str())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  ProfileReplyFuzzStart();
  if (uSize > 1 << 16) return 0;
  QebPtr<QebScript::Datum> pReply = new QebScript::Datum;
  if (QebScript::FromJsonText(pReply.Get(), nullptr, reinterpret_cast<const char*>(pData),
                              static_cast<uint32_t>(uSize)) != S_OK)
    return 0;
  SaveGame::AddGamer(kReplyGamer);
  PlayerProfile web(kReplyGamer, 7000);
  web.SetWebProfile(true);
  web.ParseServerData(pReply.Get());
  ProfileReplyFuzzCheck(web);
  // A second download of the same reply adds nothing new.
  const size_t uLevels = web.GetCompletedLevels().size();
  web.ParseServerData(pReply.Get());
  if (web.GetCompletedLevels().size() != uLevels) std::abort();
  PlayerProfile cached(kReplyGamer, 8000);
  cached.ParseServerData(pReply.Get());
  ProfileReplyFuzzCheck(cached);
  if (!cached.GetCompletedLevels().empty()) std::abort();  // another player's levels are not ours
  SaveGame::RemoveGamer(kReplyGamer);
  return 0;
}
