// Two devices of one in-process session for the fuzz targets of pages
// between devices: each confab makes its pages from the forms given, and
// the logs of what the targets drop are kept out of the run's output.
#pragma once

#include <cstdint>
#include <vector>

#include "game/app/GameApp.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/Datum.h"
#include "sys/matchmaking/SysMatchmaking.h"
#include "tests/support/LobbyMatch.h"

namespace fuzz_support {

struct TwoDeviceSession {
  // The gamer codes of the two devices' players.
  static constexpr uint64_t kCodes[2] = {0x101, 0x201};

  TwoDeviceSession(const char* pszForms, size_t uFormsSize) {
    GameApp::SetLogSink([](int32_t, const char*, const char*) {});
    sys::ResetMatchmaking();
    QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("forms", pszForms, pszForms + uFormsSize);
    forms = new QebPlatform::DataDictImpl;
    forms->ImportForms("Applet", *pRoot);
    const uint64_t uSession = sys::CreateSession(sys::kMaxSessionMembers);
    for (uint32_t d = 0; d < 2; ++d) {
      std::vector<QebPlatform::Gamer> gamers{
          QebPlatform::Gamer(new QebPlatform::GamerImpl(nullptr, kCodes[d], "G", nullptr))};
      confabs[d] = QebPlatform::Confab::Open(gamers, test_support::LobbyMatch(uSession));
      confabs[d].SetForms(forms.Get());
    }
  }
  // Takes out what is left of those forms on both devices.
  void Drain(const std::vector<const char*>& pageForms) {
    for (QebPlatform::Confab& confab : confabs)
      for (const char* pszForm : pageForms)
        while (confab.Receive(pszForm).IsValid()) {
        }
  }

  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> forms;
  QebPlatform::Confab confabs[2];
};

}  // namespace fuzz_support
