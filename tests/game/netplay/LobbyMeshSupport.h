// The devices of one store lobby in this process for the lobby's tests,
// each a game confab on the real confab layer: the confab target of every
// device, its sockets carried to the others by the confab mesh
// (tests/qeb/qebplatform/QebPlatformConfabMesh.h), the applet's data forms
// as the matron reads them from data/AppletConfig.txt. Pages travel as
// they do between machines: a device's code is its own (not its first
// gamer's), and a page arrives once the mesh has run.
#pragma once

#include <string>
#include <vector>

#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/qeb/qebplatform/QebPlatformConfabMesh.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/SourceData.h"

namespace lobby_support {

// The devices of one store lobby in this process, each a game confab on
// the real confab layer (confabmesh: a confab target per device, sockets
// carried between them), updated by the devices themselves: Run carries
// what is in flight, and Play runs first, so what one device sent has
// arrived wherever the test reads next.
struct MeshDevices {
  static constexpr uint64_t kLobby = 0x1000;

  // One device per entry, each with that many gamers (codes 0x100 * device
  // + 1, 2, ...); device 0 hosts. Runs until every confab runs and knows
  // every rival.
  explicit MeshDevices(const std::vector<uint32_t>& gamersPerDevice) {
    bStarted = mesh.Start(test_support::SourceDataFolder() + "/PlatformStore.txt");
    const QebPtr<QebScript::Datum> pApplet = ParseDataFile("AppletConfig.txt", "Applet");
    if (const QebScript::Datum* pForms = pApplet ? pApplet->FindChild("data_forms") : nullptr)
      mesh.AddForms("Applet", *pForms);
    forms = AppletForms();
    for (const uint32_t uGamers : gamersPerDevice) AddDevice(uGamers);
  }
  // Joins one more device with that many gamers (codes as above) and runs
  // until every device knows its rivals.
  void AddDevice(uint32_t uGamers) {
    const uint32_t d = static_cast<uint32_t>(confabs.size());
    std::vector<confabmesh::Rival> rivals;
    for (uint32_t g = 0; g < uGamers; ++g) rivals.push_back({Code(d, g), "Gamer"});
    gamers.push_back(uGamers);
    confabmesh::Device& device = mesh.AddGame(User(d), User(0), rivals, kLobby);
    confabs.push_back(QebPlatform::Confab::Create(device.Matron.Get(), test_support::LobbyMatch(kLobby)));
    mesh.RunUntil([&] { return AllKnow(); }, 60.0f);
  }
  // Device d's machine goes away: its rivals leave the others' confabs.
  void Leave(uint32_t d) {
    mesh.Remove(User(d));
    mesh.RunUntil([&] {
      for (uint32_t o = 0; o < confabs.size(); ++o)
        if (o != d && mesh.Find(User(o)) && confabs[o].FindRival(Code(d, 0)).IsValid()) return false;
      return true;
    }, 120.0f);
  }
  ~MeshDevices() {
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
  void Run(float fSeconds = 0.2f) { mesh.RunUntil([] { return false; }, fSeconds); }
  // Makes device d the game's own, once what is in flight has arrived.
  void Play(uint32_t d) {
    Run();
    Platform::SetConfab(confabs[d]);
  }
  // Every confab runs and knows every device's gamers.
  bool AllKnow() const {
    size_t uRivals = 0;
    for (uint32_t d = 0; d < confabs.size(); ++d) uRivals += Gamers(d);
    for (const QebPlatform::Confab& confab : confabs)
      if (confab.GetResult() != QebPlatform::kResult_Running || confab.GetRivals().size() != uRivals) return false;
    return true;
  }
  uint32_t Gamers(uint32_t d) const { return d < gamers.size() ? gamers[d] : 0; }

  confabmesh::Mesh mesh;
  bool bStarted = false;
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> forms;
  uint64_t uSession = kLobby;
  std::vector<QebPlatform::Confab> confabs;
  std::vector<uint32_t> gamers;
};

}  // namespace lobby_support
