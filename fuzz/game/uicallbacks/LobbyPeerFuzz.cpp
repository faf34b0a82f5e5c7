// What other players put into an online lobby reaches its fields: the
// bytes give a host's option message (any ids, entries and selections,
// read by the lobby service as it arrives), players' names (any bytes, any
// length), chat lines, a user level id and the landscape options; then the
// lobby's player, session player and chat fields are asked with any
// context, with or without the user's action and a store, and the lobby
// screens take their options (rules from any option values). Names and
// lines are shown as text; nothing reads past an end, crashes or grows
// without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "fuzz/support/FuzzByteReader.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/nds_game_lobby_chat.h"
#include "game/uicallbacks/nds_gamer.h"
#include "game/uicallbacks/nds_rivals.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"

// Named: the fuzz targets of a folder share a unity batch in the test build.
namespace lobby_peer_fuzz {

constexpr uint16_t kTypes[] = {0, 13002, 13017, 13041, 13029, 0xFFFF};

int (*const kPrimers[])(cNDS_Query*) = {
    &NDSInterface_gamer::NDSPRIMER_GamerName,           &NDSInterface_gamer::NDSPRIMER_GamerPresentMark,
    &NDSInterface_gamer::NDSPRIMER_GamerAvatar,         &NDSInterface_gamer::NDSPRIMER_GamerColour,
    &NDSInterface_gamer::NDSPRIMER_GamerTeamSize,       &NDSInterface_gamer::NDSPRIMER_GamerReadyState,
    &NDSInterface_gamer::NDSPRIMER_GamerVoiceList,      &NDSInterface_gamer::NDSPRIMER_GamerKick,
    &NDSInterface_gamer::NDSPRIMER_GamerMuteToggle,     &NDSInterface_rivals::NDSPRIMER_RemoteRivalList,
    &NDSInterface_rivals::NDSPRIMER_RivalName,          &NDSInterface_rivals::NDSPRIMER_RivalMuteToggle,
    &NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatEntry,
    &NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatPlayerList,
    &NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatPlayer,
    &NDSInterface_game_lobby_chat::NDSPRIMER_LobbyChatSeen,
};

void QuietReport(const char*, const char*, int32_t, const char*) {}

}  // namespace lobby_peer_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lobby_peer_fuzz::kPrimers;
  using lobby_peer_fuzz::kTypes;
  using lobby_peer_fuzz::QuietReport;
  if (size > 8192) return 0;
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&QuietReport);
    GameOptions::Create();
    return true;
  }();
  if (!s_bStarted) return 0;
  fuzzsupport::ByteReader in{data, size};
  NetSetup* pNet = NetSetup::Create();
  pNet->RebuildOptionTables();
  NUI_Cache::Create();
  QebPtr<NetChat> pChat = new NetChat;
  // A host's option message, as the lobby service reads it.
  const std::string strOptions = in.ReadText(1024);
  pNet->ApplyHostLobbyOptions(reinterpret_cast<const uint8_t*>(strOptions.data()),
                              static_cast<uint32_t>(strOptions.size()));
  // Players named by the peers, and their lines in the chat.
  for (uint32_t i = in.Read<uint8_t>() % 8; i-- > 0;) pNet->AddLocalPlayer(in.ReadText(64).c_str());
  for (uint32_t i = in.Read<uint8_t>() % 4; i-- > 0;) {
    const std::string strLine = in.ReadText(600);
    pChat->ReceiveLine(in.Read<uint16_t>(), strLine.data(), strLine.size());
  }
  // The landscape and user level options, any values.
  pNet->SetCurrentOptionList(0);
  for (uint32_t i = in.Read<uint8_t>() % 8; i-- > 0;) {
    const int32_t iOption = static_cast<int32_t>(in.Read<uint8_t>());
    uint64_t uValue = 0;
    for (int b = 0; b < 8; ++b) uValue = (uValue << 8) | in.Read<uint8_t>();
    pNet->SetSelectedOptionValue(iOption, uValue);
  }
  const RLGRules rules = UICB_OnlineLobbySupport::RulesFromOptions(*pNet);
  (void)UICB_OnlineLobbySupport::SameLandscape(rules, RLGRules());
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMuteAllVoices = (in.Read<uint8_t>() & 1u) != 0;
  while (in.n > 0) {
    const uint8_t uPick = in.Read<uint8_t>();
    const uint8_t uKind = in.Read<uint8_t>();
    cNDS_Store store;
    cNDS_Query query;
    query.m_ContextID = XID(kTypes[uKind % (sizeof kTypes / sizeof kTypes[0])], in.Read<uint16_t>());
    if (uKind & 0x80u) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
    if (uKind & 0x40u) query.m_pStore = &store;
    kPrimers[uPick % (sizeof kPrimers / sizeof kPrimers[0])](&query);
  }
  pChat = nullptr;
  NUI_Cache::Destroy();
  NetSetup::Destroy();
  return 0;
}
