// Devices of one store lobby in this process, for the lobby's tests: the
// applet's data forms as the matron reads them from data/AppletConfig.txt,
// and one confab per device with its own gamers, on the real confab layer
// (the confab target of every device, its sockets carried to the others by
// the confab mesh of tests/qeb/qebplatform/QebPlatformConfabMesh.h). Pages
// travel as they do between machines: a page's sender is its device's code
// (not its first gamer's); each send runs the mesh, so a page has arrived
// everywhere when its send returns.
// Device 0's confab can be made the game's (Platform::SetConfab); the
// others stand in for the other players' machines.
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
#include "tests/qeb/qebplatform/QebPlatformConfabMesh.h"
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

// The devices of one store lobby in this process, each a game confab on
// the real confab layer (confabmesh: a confab target per device, sockets
// carried between them); a send runs the mesh until the page has arrived,
// and Run carries on for a while (a leave, a kick). One at a time: its mesh
// sets the confab layer's clocks while it lives.
struct Devices {
  static constexpr uint64_t kLobby = 0x1000;

  // One device per entry, each with that many gamers (codes 0x100 * device
  // + 1, 2, ...); device 0 hosts. Runs until every confab runs and knows
  // every rival.
  explicit Devices(const std::vector<uint32_t>& gamersPerDevice) {
    const QebPtr<QebScript::Datum> pApplet = ParseDataFile("AppletConfig.txt", "Applet");
    Start(pApplet ? pApplet->FindChild("data_forms") : nullptr, gamersPerDevice);
    forms = AppletForms();
  }
  // The same with these forms (a "data_forms" block) for the game's pages
  // instead of the applet's.
  Devices(const QebScript::Datum& gameForms, const std::vector<uint32_t>& gamersPerDevice) {
    Start(&gameForms, gamersPerDevice);
  }
  void Start(const QebScript::Datum* pGameForms, const std::vector<uint32_t>& gamersPerDevice) {
    bStarted = mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt");
    if (pGameForms) mesh.AddForms("Applet", *pGameForms);
    for (const uint32_t uGamers : gamersPerDevice) AddDevice(uGamers);
    mesh.DeliverOnSend(true);
  }
  // Joins one more device with that many gamers (codes as above) and runs
  // until every device knows its rivals.
  void AddDevice(uint32_t uGamers) {
    const uint32_t d = static_cast<uint32_t>(confabs.size());
    std::vector<confabmesh::Rival> rivals;
    for (uint32_t g = 0; g < uGamers; ++g) rivals.push_back({Code(d, g), "Gamer"});
    Join(rivals);
  }
  // The same for a device with these gamers; its index.
  uint32_t Join(const std::vector<confabmesh::Rival>& rivals) {
    std::vector<QebPlatform::Gamer> local;
    for (const confabmesh::Rival& rival : rivals)
      local.emplace_back(new QebPlatform::GamerImpl(nullptr, rival.uCode, rival.pszName, nullptr));
    return Join(local);
  }
  // The same for a device these gamers play (such as the game's portal's).
  uint32_t Join(const std::vector<QebPlatform::Gamer>& local) {
    const uint32_t d = static_cast<uint32_t>(confabs.size());
    std::vector<std::string> names;
    for (const QebPlatform::Gamer& gamer : local) names.emplace_back(gamer.GetName(true).GetText());
    std::vector<confabmesh::Rival> rivals;
    for (size_t g = 0; g < local.size(); ++g) rivals.push_back({local[g].GetCode(), names[g].c_str()});
    confabmesh::Device& device = mesh.AddGame(User(d), User(0), rivals, kLobby);
    confabs.push_back(
        QebPlatform::Confab::Create(device.Matron.Get(), local, test_support::LobbyMatch(kLobby)));
    gamers.push_back(static_cast<uint32_t>(local.size()));
    mesh.RunUntil([&] { return AllKnow(); }, 60.0f);
    return d;
  }
  // The last page of the form device d's game sent its target that the
  // test accepts; null when none.
  template <class F>
  const QebPlatform::DataPageImpl* LastSent(uint32_t d, const char* pszForm, F accept) {
    confabmesh::Device* pDevice = mesh.Find(User(d));
    if (!pDevice) return nullptr;
    for (size_t i = pDevice->Sent.size(); i-- > 0;)
      if (pDevice->Sent[i]->GetCode() == QebPlatform::FieldKey(pszForm) && accept(*pDevice->Sent[i]))
        return pDevice->Sent[i].Get();
    return nullptr;
  }
  // A page device d's target posts to its game (as the store's online part
  // posts a voice notice), routed at once.
  void PostUp(uint32_t d, QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page) {
    confabmesh::Device* pDevice = mesh.Find(User(d));
    if (!pDevice || !page) return;
    pDevice->Switch->PostMain(page);
    mesh.RunUntil([] { return false; }, 0.01f);
  }
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> NewPage(const char* pszForm) const {
    return mesh.NewPage(pszForm);
  }
  // Device d leaves the lobby (its confab closed, then its machine gone);
  // runs until no other device lists its gamers.
  void Leave(uint32_t d) {
    if (d >= confabs.size() || gamers[d] == 0) return;
    std::vector<uint64_t> codes;
    for (const QebPlatform::Rival& rival : confabs[d].GetRivals())
      if (rival.IsLocal()) codes.push_back(rival.GetCode());
    confabs[d].Close();
    Run();
    mesh.Remove(User(d));
    gamers[d] = 0;
    mesh.RunUntil(
        [&] {
          for (uint32_t o = 0; o < confabs.size(); ++o)
            for (const uint64_t uCode : codes)
              if (gamers[o] != 0 && confabs[o].FindRival(uCode).IsValid()) return false;
          return true;
        },
        120.0f);
  }
  // The device that plays that gamer leaves.
  void LeaveGamer(uint64_t uCode) {
    for (uint32_t d = 0; d < confabs.size(); ++d)
      if (gamers[d] != 0 && confabs[d].FindRival(uCode).IsLocal()) return Leave(d);
  }
  ~Devices() {
    Platform::SetConfab(QebPlatform::Confab());
    for (QebPlatform::Confab& confab : confabs) confab.Close();
    Run();
    mesh.Stop();
  }
  static uint64_t Code(uint32_t uDevice, uint32_t uGamer) { return 0x100ull * (uDevice + 1) + uGamer + 1; }
  static uint64_t User(uint32_t uDevice) { return 0x7000ull + uDevice; }
  // The code device d's pages carry as their sender.
  static uint64_t DeviceCode(uint32_t uDevice) { return ~User(uDevice); }
  // Carries every page in flight to its devices (a fifth of a second of
  // the mesh's clock, in passes of 10 ms).
  void Run(float fSeconds = 0.2f) {
    mesh.RunUntil([] { return false; }, fSeconds);
  }
  // Makes device d the game's own.
  void Play(uint32_t d) { Platform::SetConfab(confabs[d]); }
  // Every device still in runs its confab and knows every such device's
  // gamers.
  bool AllKnow() const {
    size_t uRivals = 0;
    for (const uint32_t uGamers : gamers) uRivals += uGamers;
    for (uint32_t d = 0; d < confabs.size(); ++d)
      if (gamers[d] != 0 && (confabs[d].GetResult() != QebPlatform::kResult_Running ||
                             confabs[d].GetRivals().size() != uRivals))
        return false;
    return true;
  }

  confabmesh::Mesh mesh;
  bool bStarted = false;
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> forms;
  std::vector<QebPlatform::Confab> confabs;
  std::vector<uint32_t> gamers;  // per device; 0 once it left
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
