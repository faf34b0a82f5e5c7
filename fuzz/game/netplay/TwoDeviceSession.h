// Two devices of one lobby on the confab layer for the fuzz targets of
// pages between devices (lobby_support::Devices: each device a confab of
// the target, in this process), made for one input each so that no run
// depends on the ones before; each confab makes its pages from the forms
// given, and the logs of what the targets drop are kept out of the run's
// output.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/app/GameApp.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace fuzz_support {

struct TwoDeviceSession {
  // The gamer codes of the two devices' players.
  static constexpr uint64_t kCodes[2] = {0x101, 0x201};

  TwoDeviceSession(const char* pszForms, size_t uFormsSize) {
    GameApp::SetLogSink([](int32_t, const char*, const char*) {});
    QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("forms", pszForms, pszForms + uFormsSize);
    pDevices = pRoot ? std::make_unique<lobby_support::Devices>(*pRoot, std::vector<uint32_t>{1, 1})
                     : std::make_unique<lobby_support::Devices>(std::vector<uint32_t>{1, 1});
    for (uint32_t d = 0; d < 2; ++d) confabs[d] = pDevices->confabs[d];
  }
  ~TwoDeviceSession() {
    for (QebPlatform::Confab& confab : confabs) confab.Release();
    pDevices.reset();
  }
  std::unique_ptr<lobby_support::Devices> pDevices;
  QebPlatform::Confab confabs[2];
};

}  // namespace fuzz_support
