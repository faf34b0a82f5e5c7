// The platform's "MatchStatus" and access answers as the lobby flow reads
// them. The bytes choose which fields a page carries and their values
// (a field left out of the form reads as missing), how many player entries
// the list holds (0 to 12) and what each entry carries; the reader must
// keep to the six slots of the status block and find the local player.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace {

struct StatusFuzzBytes {
  const uint8_t* p;
  size_t n;
  uint8_t Take() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint64_t Take64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Take()) << (8 * i);
    return v;
  }
};

const char* const kStatusFuzzBools[] = {"SchemeBeginner", "SchemeClassic", "SchemeDestruction", "SchemeFullZarnage",
                                   "SchemeIntermediate", "SchemePro", "SchemeCustom", "NumPlayers2",
                                   "NumPlayers4", "NumPlayers6", "RestartMatchMaking", "ShowCancelButton",
                                   "MatchingComplete", "MatchingError"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  StatusFuzzBytes in{pData, uSize};
  // The answer's form: each field present or not by one bit of the mask.
  const uint32_t uMask = in.Take() | in.Take() << 8 | static_cast<uint32_t>(in.Take()) << 16;
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchStatusAck"), "Fuzz");
  for (uint32_t i = 0; i < 14; ++i)
    if (uMask & (1u << i)) form->AddField(kStatusFuzzBools[i], QebPlatform::kClassId_Bool);
  if (uMask & (1u << 14)) form->AddField("Version", (uMask & (1u << 17)) ? QebPlatform::kClassId_Uint32 : QebPlatform::kClassId_Sint32);
  if (uMask & (1u << 15)) form->AddField("Time", QebPlatform::kClassId_Float32);
  if (uMask & (1u << 16)) form->AddField("MatchStatusAckPlayerList", QebPlatform::kClassId_Vector);
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> entryForm =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchStatusAckPlayer"), "Fuzz");
  const uint8_t uEntryMask = in.Take();
  if (uEntryMask & 1) entryForm->AddField("SlotInUse", QebPlatform::kClassId_Bool);
  if (uEntryMask & 2) entryForm->AddField("PlayerFound", QebPlatform::kClassId_Bool);
  if (uEntryMask & 4) entryForm->AddField("PlayerName", QebPlatform::kClassId_String);
  if (uEntryMask & 8) entryForm->AddField("ConfabCode", QebPlatform::kClassId_Uint64);

  QebPlatform::Docket answer(new QebPlatform::DataPageImpl(form.Get()));
  for (const char* pszName : kStatusFuzzBools) answer.SetBool(pszName, (in.Take() & 1) != 0);
  answer.SetUint32("Version", static_cast<uint32_t>(in.Take64()));
  answer.SetSint32("Version", static_cast<int32_t>(in.Take64()));
  const uint64_t uTimeBits = in.Take64();
  float fTime = 0.0f;
  __builtin_memcpy(&fTime, &uTimeBits, sizeof fTime);
  answer.SetFloat32("Time", fTime);
  const uint64_t uPrimary = in.Take() & 7;  // small codes, so that entries name it
  std::vector<QebPlatform::Docket> list;
  const uint32_t uEntries = in.Take() % 13;
  for (uint32_t i = 0; i < uEntries; ++i) {
    if (in.Take() & 0x80) {
      list.push_back(QebPlatform::Docket());  // a null element
      continue;
    }
    QebPlatform::Docket entry(new QebPlatform::DataPageImpl(entryForm.Get()));
    entry.SetBool("SlotInUse", (in.Take() & 1) != 0);
    entry.SetBool("PlayerFound", (in.Take() & 1) != 0);
    std::string strName(in.Take() % 40, 'a');
    for (char& c : strName) c = static_cast<char>(in.Take() | 1);
    entry.SetString("PlayerName", strName.c_str());
    entry.SetUint64("ConfabCode", in.Take() & 7);
    list.push_back(entry);
  }
  answer.SetVector("MatchStatusAckPlayerList", list);

  NetSetup::MatchStatus status;
  NetSetup::ReadMatchStatusAnswer(answer, uPrimary, status);
  // The local player, when any read entry names it, stands first.
  bool bNamed = false;
  for (const NetSetup::MatchStatusPlayer& player : status.Players)
    bNamed = bNamed || (uPrimary != 0 && player.ConfabCode == uPrimary);
  if (bNamed && status.Players[0].ConfabCode != uPrimary) __builtin_trap();

  // The access answer's type is 0 to 3 whatever the page holds.
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> accessForm =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("PortalOnlineMultiAccessAck"), "Fuzz");
  const uint8_t uKind = in.Take() % 3;
  if (uKind == 1) accessForm->AddField("Type", QebPlatform::kClassId_Uint32);
  if (uKind == 2) accessForm->AddField("Type", QebPlatform::kClassId_Sint32);
  QebPlatform::Docket access(new QebPlatform::DataPageImpl(accessForm.Get()));
  access.SetUint32("Type", static_cast<uint32_t>(in.Take64()));
  access.SetSint32("Type", static_cast<int32_t>(in.Take64()));
  const int32_t iType = NetSetup::ReadPortalAccessType(access);
  if (iType < 0 || iType > 3) __builtin_trap();
  return 0;
}
