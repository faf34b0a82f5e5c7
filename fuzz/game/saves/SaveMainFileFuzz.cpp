// A gamer's main save file from outside: random bytes through the file
// frame and the main-file reader, as they stand and as the main data of the
// oldest version (so every upgrade step runs on the tree). A refused file
// leaves the gamer's data as it was; an accepted one is written and read
// back unchanged. Then every save-data getter reads the gamer's tree as it
// stands (keys missing, of the wrong kind, lists of any length): defaults
// or failures, never a read past a list, and the save lock free after each.
// A sibling's saved bindings are checked as a remap is, for both devices.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/game/saves/SaveFuzzSupport.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

constexpr uint64_t kFuzzGamer = 1;
constexpr uint64_t kFuzzEcho = 2;

void SaveMainFileFuzzStart() {
  static const bool s_bStarted = [] {
    SaveFuzzSupport::StartWithTemplate("MusicVolume", "1");
    return true;
  }();
  (void)s_bStarted;
}

void SaveMainFileFuzzCheck(const uint8_t* pText, uint32_t uText) {
  const std::string strBefore = SaveData::WriteGamer(kFuzzGamer).c_str();
  if (SaveData::ReadMainFile(kFuzzGamer, pText, uText) < 0) {
    if (strBefore != SaveData::WriteGamer(kFuzzGamer).c_str()) std::abort();  // touched on failure
    return;
  }
  std::vector<uint8_t> bytes;
  if (SaveData::WriteMainFile(kFuzzGamer, bytes) < 0) std::abort();
  if (SaveData::ReadMainFile(kFuzzEcho, bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) std::abort();
  if (SaveData::WriteMainData(kFuzzEcho) != SaveData::WriteMainData(kFuzzGamer)) std::abort();
  if (SaveData::IsChanged(kFuzzEcho)) std::abort();
}

void SaveMainFileFuzzLockFree() {
  if (SaveGame::GetLockDepth() != 0) std::abort();
}

// Every getter of the accessors over the gamer's tree.
void SaveMainFileFuzzGetters(uint64_t uCode) {
  using namespace SaveGameHelper;
  uint32_t u = 0, u2 = 0, u3 = 0, u4 = 0;
  bool b = false;
  XString text, text2;
  QebPtr<QebScript::Datum> node;
  (void)GetMusicVolume(uCode);
  (void)GetSoundVolume(uCode);
  (void)GetNarrationVolume(uCode);
  (void)GetPadCameraSensitivity(uCode);
  GetRumbleOnOff(uCode, b);
  (void)GetCursorSensitivity(uCode);
  (void)GetMouseSensitivity(uCode);
  (void)GetMouseCameraScroll(uCode);
  (void)GetMicMode(uCode);
  GetUserPadLayout(uCode, u);
  (void)GetNumReconfigControls(uCode);
  (void)GetPreOrderVehicles(uCode);
  (void)GetPreOrderWeapons(uCode);
  (void)GetSeenControlLayoutDialog(uCode);
  (void)GetSeenWelcomeDialog(uCode);
  (void)GetIntroCompleted(uCode);
  (void)GetConfirmedIntro(uCode);
  GetTotalStartCount(uCode, u);
  (void)GetHighestDLCAdvertIndex(uCode);
  GetTwitchActivated(uCode, u);
  GetTwitchCredentials(uCode, text, text2);
  if (!text2.IsEmpty()) std::abort();  // a password is never handed out
  GetTwitchStreamSettings(uCode, u, u2, u3, u4);
  GetTwitchCapability(uCode, u);
  GetTwitchWebcamDeviceId(uCode, text);
  GetTwitchFlipWebcam(uCode, u);
  GetSystemSpec(text, uCode, "Gpu");
  GetNumber(uCode, "TwitchUserData.Capability", u);
  SaveMainFileFuzzLockFree();

  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(uCode);
  const uint32_t uSiblings = SaveData::GetSiblingCount(uCode);
  (void)GetNumGamers();
  (void)GetFreeSiblingCode(gamer);
  (void)IsSiblingNameUsed(gamer, "Player 1");
  Sibling siblings[] = {GetDefaultSibling(gamer), GetSibling(gamer, 0), GetSibling(gamer, uSiblings / 2),
                        Sibling(gamer, 7)};
  for (const Sibling& sibling : siblings) {
    (void)GetSubtitlesOn(sibling);
    (void)GetSteamDownloadOn(sibling);
    (void)GetTutorialBoxesOn(sibling);
    GetBinder(node, sibling);
    // The saved bindings as the controls screen checks a remap for each
    // device: unknown actions, empty sources and "DUPLICATE" keys are
    // unbound or not, never a crash.
    for (uint32_t i = 0; node && i < node->GetChildCount() && i < 256; ++i)
      for (const UserMan::eControllerType eType : {UserMan::RCT_Keyboard, UserMan::RCT_GamePad}) {
        const QebScript::Datum* pAction = node->GetChild(i);
        const char* pszAction = pAction->GetNameText() != nullptr ? pAction->GetNameText() : "";
        if (UserMan::IsRemappable(pszAction, eType)) (void)UserMan::HasUnboundControl(pAction, eType);
      }
    (void)GetSiblingName(sibling);
    (void)GetSiblingListCount(sibling, "LoadoutList");
    const uint32_t uLoadouts = GetNumLoadouts(sibling);
    for (uint32_t i = 0; i < uLoadouts && i < 4; ++i) {
      GetLoadout(node, sibling, i);
      (void)GetLoadoutName(node.Get());
      for (uint32_t k = 0; k < 9; ++k) (void)GetLoadoutZarnRef(node.Get(), k);
    }
    GetLoadout(node, sibling, uLoadouts);  // one past the end
    (void)GetCurrentLoadout(sibling);
    (void)GetClassUnlockOrder(sibling);
    (void)GetLastActiveTeam(sibling);
    uint32_t uTeams = 0;
    (void)GetUserTeams(sibling, uTeams);
    SaveMainFileFuzzLockFree();
  }
  const uint32_t uSchemes = GetNumSchemes(uCode);
  for (uint32_t i = 0; i <= uSchemes && i < 4; ++i) {
    GetScheme(node, uCode, i);
    GetSchemeIdent(node.Get(), text);
  }
  (void)GetListCount(uCode, "UserTeamList");
  GetListItem(node, uCode, 0, "UserTeamList");
  (void)GetUsesRewardBazooka(uCode);
  (void)GetUsesRewardGrenade(uCode);
  DeathMatchSetup setup;
  GetLastDeathMatchSetup(uCode, setup);
  GetLastPlayedTheme(text, uCode);
  (void)IsReservedTeamName("Mine");
  (void)IsReservedZarnName("Mine");
  SaveMainFileFuzzLockFree();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  SaveMainFileFuzzStart();
  SaveGame::Initialise();
  SaveGame::AddGamer(kFuzzGamer);
  SaveGame::AddGamer(kFuzzEcho);
  const uint8_t uMode = data[0] % 3;
  const uint8_t* pBody = data + 1;
  const size_t uBody = size - 1;
  if (uMode == 0) {
    // A whole file: the frame first.
    const uint8_t* pText = nullptr;
    uint32_t uText = 0;
    if (SaveGameMan::ReadFileImage(pBody, uBody, pText, uText)) SaveMainFileFuzzCheck(pText, uText);
  } else if (uMode == 1) {
    SaveMainFileFuzzCheck(pBody, static_cast<uint32_t>(uBody));
  } else {
    const std::string text = "MainFile = { VersionName = \"tubulidentata\"; MainData = { " +
                             std::string(reinterpret_cast<const char*>(pBody), uBody) + " } SlotList = { } }";
    SaveMainFileFuzzCheck(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  }
  // The sibling-wide scans read every record's name: keep the tree small
  // enough for them to stay quick.
  if (size <= (1u << 16)) SaveMainFileFuzzGetters(kFuzzGamer);
  SaveGame::Shutdown();
  return 0;
}
