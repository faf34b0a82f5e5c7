// Devices of one confab session in this process, for the lobby's tests:
// the applet's data forms as the matron reads them from data/AppletConfig.txt,
// a session, and one confab per device with its own gamers. Device 0's
// confab can be made the game's (Platform::SetConfab); the others stand in
// for the other players' machines.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/Datum.h"
#include "sys/matchmaking/SysMatchmaking.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/SourceData.h"

namespace lobby_support {

// The node of that name of a data file of the source tree (its root when
// the root has the name); null when there is none.
inline QebPtr<QebScript::Datum> ParseDataFile(const char* pszPath, const char* pszNode) {
  std::ifstream file(test_support::SourceDataFolder() + "/" + pszPath);
  std::stringstream text;
  text << file.rdbuf();
  const std::string strText = text.str();
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse(pszPath, strText.data(), strText.data() + strText.size());
  if (pRoot && std::string(pRoot->GetNameText()) != pszNode) return QebPtr<QebScript::Datum>(pRoot->Find(pszNode));
  return pRoot;
}

// The shipped scheme value maps (data/Scripts/SchemeOptions.txt).
inline void LoadShippedValueMaps() {
  SchemeValueMapping::Shutdown();
  const QebPtr<QebScript::Datum> pOptions = ParseDataFile("Scripts/SchemeOptions.txt", "SchemeOptions");
  SchemeValueMapping::InitialiseFromDatum(pOptions.Get());
}

// The "Applet" group's data forms of data/AppletConfig.txt.
inline QebPlatform::ImplPtr<QebPlatform::DataDictImpl> AppletForms() {
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> dict = new QebPlatform::DataDictImpl;
  const QebPtr<QebScript::Datum> pApplet = ParseDataFile("AppletConfig.txt", "Applet");
  if (pApplet)
    if (const QebScript::Datum* pForms = pApplet->FindChild("data_forms")) dict->ImportForms("Applet", *pForms);
  return dict;
}

struct Devices {
  // One device per entry, each with that many gamers (codes 0x100 * device
  // + 1, 2, ...); device 0 hosts.
  explicit Devices(const std::vector<uint32_t>& gamersPerDevice) {
    sys::ResetMatchmaking();
    forms = AppletForms();
    uSession = sys::CreateSession(sys::kMaxSessionMembers);
    for (const uint32_t uGamers : gamersPerDevice) AddDevice(uGamers);
  }
  // Joins one more device with that many gamers (codes as above).
  void AddDevice(uint32_t uGamers) {
    const uint32_t d = static_cast<uint32_t>(confabs.size());
    std::vector<QebPlatform::Gamer> gamers;
    for (uint32_t g = 0; g < uGamers; ++g)
      gamers.emplace_back(new QebPlatform::GamerImpl(nullptr, Code(d, g), "Gamer", nullptr));
    QebPlatform::Confab confab = QebPlatform::Confab::Open(gamers, test_support::LobbyMatch(uSession));
    confab.SetForms(forms.Get());
    confabs.push_back(confab);
  }
  ~Devices() {
    Platform::SetConfab(QebPlatform::Confab());
    for (QebPlatform::Confab& confab : confabs) confab.Close();
    sys::ResetMatchmaking();
  }
  static uint64_t Code(uint32_t uDevice, uint32_t uGamer) { return 0x100ull * (uDevice + 1) + uGamer + 1; }
  // Makes device d the game's own.
  void Play(uint32_t d) { Platform::SetConfab(confabs[d]); }

  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> forms;
  uint64_t uSession = 0;
  std::vector<QebPlatform::Confab> confabs;
};

}  // namespace lobby_support

namespace lobby_support {

// A "GamerAvatarAck" answer page: the picture's bytes and its size.
inline QebPlatform::Docket AvatarAnswer(const std::vector<uint8_t>& pixels, uint32_t uWidth, uint32_t uHeight) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("GamerAvatarAck"), "Test");
  form->AddField("ImageData", QebPlatform::kClassId_Buffer);
  form->AddField("ImageWidth", QebPlatform::kClassId_Uint32);
  form->AddField("ImageHeight", QebPlatform::kClassId_Uint32);
  QebPlatform::Docket page(new QebPlatform::DataPageImpl(form.Get()));
  QebPlatform::DataBuffer bytes;
  bytes.SetCount(static_cast<uint32_t>(pixels.size()));
  for (uint32_t i = 0; i < pixels.size(); ++i) bytes.GetMutable(i) = pixels[i];
  page.SetBuffer("ImageData", bytes);
  page.SetUint32("ImageWidth", uWidth);
  page.SetUint32("ImageHeight", uHeight);
  return page;
}

}  // namespace lobby_support
