// What the matchmaking service and the other devices send the matchmaking
// dialogs: the bytes give a "MatchStatusAck" answer (its flags and up to
// twelve player entries, any of them null or carrying any name) and the
// three session messages of a match found ("EnterGame", "Ready",
// "ReadyToAcceptTeamData") of any length. The status is read into the lobby
// service's block and counted as the dialogs count it; the messages are
// read as the dialogs read them. The counts keep to the six slots, the
// partial-match byte is 0 or 1, and only four bytes holding 1 start a match,
// only two bytes holding 120 accept team data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/FuzzByteReader.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_MatchmakingSupport.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace {

const char* const kMatchmakingFuzzFlags[] = {"RestartMatchMaking", "ShowCancelButton", "MatchingComplete",
                                             "MatchingError", "NumPlayers2", "NumPlayers4", "NumPlayers6"};

QebPlatform::Docket MatchmakingFuzzAnswer(fuzzsupport::ByteReader& in) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchStatusAck"), "Fuzz");
  for (const char* pszFlag : kMatchmakingFuzzFlags) form->AddField(pszFlag, QebPlatform::kClassId_Bool);
  form->AddField("MatchStatusAckPlayerList", QebPlatform::kClassId_Vector);
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> entryForm =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchStatusAckPlayer"), "Fuzz");
  // A peer's entry may lack fields or carry them under another type.
  const uint8_t uEntryMask = in.Read<uint8_t>();
  entryForm->AddField("SlotInUse", (uEntryMask & 1) ? QebPlatform::kClassId_Bool : QebPlatform::kClassId_Uint32);
  if (uEntryMask & 2) entryForm->AddField("PlayerFound", QebPlatform::kClassId_Bool);
  if (uEntryMask & 4) entryForm->AddField("PlayerName", QebPlatform::kClassId_String);
  if (uEntryMask & 8) entryForm->AddField("ConfabCode", QebPlatform::kClassId_Uint64);
  QebPlatform::Docket answer(new QebPlatform::DataPageImpl(form.Get()));
  for (const char* pszFlag : kMatchmakingFuzzFlags) answer.SetBool(pszFlag, (in.Read<uint8_t>() & 1) != 0);
  std::vector<QebPlatform::Docket> list;
  const uint32_t uEntries = in.Read<uint8_t>() % 13;
  for (uint32_t i = 0; i < uEntries; ++i) {
    if (in.Read<uint8_t>() & 0x80) {
      list.emplace_back();
      continue;
    }
    QebPlatform::Docket entry(new QebPlatform::DataPageImpl(entryForm.Get()));
    entry.SetBool("SlotInUse", (in.Read<uint8_t>() & 1) != 0);
    entry.SetUint32("SlotInUse", in.Read<uint32_t>());
    entry.SetBool("PlayerFound", (in.Read<uint8_t>() & 1) != 0);
    entry.SetString("PlayerName", in.ReadText(40).c_str());
    entry.SetUint64("ConfabCode", in.Read<uint8_t>() & 7);
    list.push_back(entry);
  }
  answer.SetVector("MatchStatusAckPlayerList", list);
  return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  fuzzsupport::ByteReader in{pData, uSize};
  NetSetup::MatchStatus status;
  NetSetup::ReadMatchStatusAnswer(MatchmakingFuzzAnswer(in), in.Read<uint8_t>() & 7, status);
  UICB_MatchmakingSupport::StatusCounts counts;
  for (const NetSetup::MatchStatusPlayer& player : status.Players) {
    counts.uFound += player.PlayerFound == 1 ? 1u : 0u;
    counts.uInUse += player.SlotInUse == 1 ? 1u : 0u;
  }
  if (counts.uFound > NetSetup::kMaxLobbyPlayers || counts.uInUse > NetSetup::kMaxLobbyPlayers) __builtin_trap();
  if (UICB_MatchmakingSupport::PartialMatchFromCounts(counts) > 1) __builtin_trap();

  // The session messages, each any bytes of any length.
  for (int iMessage = 0; iMessage < 3; ++iMessage) {
    const std::string bytes = in.ReadText(16);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    int32_t iValue = -7;
    const bool bEnter = NetSetup::ParseEnterGame(n ? p : nullptr, n, iValue);
    if (bEnter != (n == NetSetup::kEnterGameSize)) __builtin_trap();
    if (!bEnter && iValue != -7) __builtin_trap();
    if (bEnter && iValue != static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24))
      __builtin_trap();
    const bool bTeamData = NetSetup::ParseReadyToAcceptTeamData(n ? p : nullptr, n);
    if (bTeamData != (n == 2 && p[0] == 120 && p[1] == 0)) __builtin_trap();
  }
  return 0;
}
