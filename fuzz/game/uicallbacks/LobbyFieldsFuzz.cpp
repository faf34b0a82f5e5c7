// The lobby fields over what a host's lobby options may hold: the bytes
// build option tables 0 and 1 (any option id, any number of entries, any
// selected index, in range or not), seat and unseat players by any slot
// number, and then ask every field of both lobbies with any context, with
// or without the user's action and a store. Out-of-range entries, slots
// and theme ids are answered with the placeholder or refused; nothing
// crashes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "fuzz/support/FuzzByteReader.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/nds_lobby.h"
#include "game/uicallbacks/nds_offline_lobby.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// The context types the fields tell apart, and one they do not know.
constexpr uint16_t kTypes[] = {0, 13006, 13010, 13015, 13017, 13026, 13029, 9003, 0xFFFF};

void QuietReport(const char*, const char*, int32_t, const char*) {}

std::vector<int (*)(cNDS_Query*)>& Primers() {
  static std::vector<int (*)(cNDS_Query*)> s_Primers = [] {
    std::vector<int (*)(cNDS_Query*)> out;
    cNDS_System db;
    db.Initialise({&NDSInterface_offline_lobby::__RegisterInterface, &NDSInterface_lobby::__RegisterInterface});
    for (uint16_t u = 1; u < cNDS_System::kFieldSlots; ++u)
      if (auto pfn = db.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, u)))
        out.push_back(reinterpret_cast<int (*)(cNDS_Query*)>(pfn));
    return out;
  }();
  return s_Primers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&QuietReport);
    GameOptions::Create();
    UserTeam team(0);
    team.SetTeamName("Fuzz");
    UserTeamMan::GetInstance()->AddTeam(team);
    return !Primers().empty();
  }();
  if (!s_bStarted) return 0;
  fuzzsupport::ByteReader in{data, size};
  NetSetup* pNet = NetSetup::Create();
  NUI_Cache::Create();
  // The option tables: up to 16 options of up to 12 entries.
  for (uint32_t o = in.Read<uint8_t>() % 16; o-- > 0;) {
    const uint32_t uTable = in.Read<uint8_t>() & 1u;
    const uint32_t uId = in.Read<uint8_t>();
    std::vector<NetSetup::OptionEntry> entries(in.Read<uint8_t>() % 12);
    for (NetSetup::OptionEntry& e : entries) e.Value = in.Read<uint8_t>();
    pNet->SetOption(uTable, uId, entries, static_cast<int8_t>(in.Read<uint8_t>()));
  }
  // The seats: up to 10 seat or unseat steps with any slot number.
  pNet->SetCurrentOptionList(1);
  for (uint32_t s = in.Read<uint8_t>() % 10; s-- > 0;) {
    const uint8_t uStep = in.Read<uint8_t>();
    if (uStep & 1u)
      pNet->RemoveLocalPlayer(uStep >> 1);
    else if (uStep & 2u)
      pNet->AddLocalCpuPlayer();
    else
      pNet->AddLocalPlayer(nullptr);
  }
  // The fields, each with a context, flags and maybe a store.
  const std::vector<int (*)(cNDS_Query*)>& primers = Primers();
  while (in.n > 0) {
    const uint16_t uPick = in.Read<uint16_t>();
    const uint8_t uKind = in.Read<uint8_t>();
    cNDS_Store store;
    cNDS_Query query;
    query.m_ContextID = XID(kTypes[uKind % (sizeof kTypes / sizeof kTypes[0])], in.Read<uint16_t>());
    if (uKind & 0x80u) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
    if (uKind & 0x40u) query.m_pStore = &store;
    primers[uPick % primers.size()](&query);
  }
  // The peeps the seat fields made go with the lobby.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance())
    for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i)
      if (const int32_t iPeep = pCache->GetLobbyPeep(i); iPeep > 0) UserMan::RemovePeep(static_cast<PeepIndex>(iPeep));
  UserMan::ProcessPeepRemovals();
  NUI_Cache::Destroy();
  NetSetup::Destroy();
  return 0;
}
