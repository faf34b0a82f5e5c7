// The advertised data of a found game, another device's word, as the found
// games page reads it. The bytes choose which of "SlotsTaken", "Slots",
// "HostName", "SchemeName" and "MapName" the data carries and with which
// type, and their values; every column must come out as a plain text: the
// slot columns only digits and one '/', with counts of at most six and no
// more taken than there are, and the name columns exactly the string
// advertised (or empty when it is not a string).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzByteReader.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace {

// A text of up to 47 bytes, none of them NUL.
std::string TakeFoundGameText(fuzzsupport::ByteReader& in) {
  std::string str(in.Read<uint8_t>() % 48, 'a');
  for (char& c : str) c = static_cast<char>(in.Read<uint8_t>() | 1);
  return str;
}

const char* const kFoundGameFuzzFields[] = {"SlotsTaken", "Slots", "HostName", "SchemeName", "MapName"};
const QebPlatform::ClassIdEnum kFoundGameFuzzTypes[] = {QebPlatform::kClassId_Uint32, QebPlatform::kClassId_Sint32,
                                                        QebPlatform::kClassId_String, QebPlatform::kClassId_Uint8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  fuzzsupport::ByteReader in{pData, uSize};
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchData"), "Fuzz");
  QebPlatform::ClassIdEnum types[5];
  bool present[5];
  for (int i = 0; i < 5; ++i) {
    const uint8_t uChoice = in.Read<uint8_t>();
    present[i] = (uChoice & 0x80) == 0;
    types[i] = kFoundGameFuzzTypes[uChoice % 4];
    if (present[i]) form->AddField(kFoundGameFuzzFields[i], types[i]);
  }
  QebPlatform::Docket data(new QebPlatform::DataPageImpl(form.Get()));
  std::string texts[5];
  uint32_t values[5] = {};
  for (int i = 0; i < 5; ++i) {
    values[i] = in.Read<uint32_t>();
    texts[i] = TakeFoundGameText(in);
    data.SetUint32(kFoundGameFuzzFields[i], values[i]);
    data.SetSint32(kFoundGameFuzzFields[i], static_cast<int32_t>(values[i]));
    data.SetUint8(kFoundGameFuzzFields[i], static_cast<uint8_t>(values[i]));
    data.SetString(kFoundGameFuzzFields[i], texts[i].c_str());
  }
  // The slot columns: digits and at most one '/', counts within a lobby.
  for (uint32_t uColumn : {0u, 4u}) {
    const XString strText = NetSetup::FoundGameText(data, uColumn);
    const std::string str = strText.c_str();
    if (str.size() > 3) __builtin_trap();
    for (char c : str)
      if ((c < '0' || c > '9') && c != '/') __builtin_trap();
    if (!str.empty() && std::atoi(str.c_str()) > static_cast<int>(NetSetup::kMaxSlots)) __builtin_trap();
    if (uColumn == 0 && !str.empty()) {
      const size_t uSlash = str.find('/');
      if (uSlash == std::string::npos || std::atoi(str.c_str()) > std::atoi(str.c_str() + uSlash + 1)) __builtin_trap();
    }
  }
  // The name columns: the advertised string as it stands, else nothing.
  for (uint32_t uColumn = 1; uColumn <= 3; ++uColumn) {
    const int i = static_cast<int>(uColumn) + 1;
    const std::string strShown = NetSetup::FoundGameText(data, uColumn).c_str();
    const bool bString = present[i] && types[i] == QebPlatform::kClassId_String;
    if (strShown != (bString ? texts[i] : std::string())) __builtin_trap();
  }
  return 0;
}
