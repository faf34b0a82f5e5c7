// What the socket harnesses share: a clock they step, entropy that repeats
// from run to run, one 544-bit key pair and small socket settings.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"

namespace socketfuzz {

inline float s_fClock = 10.0f;
inline float Clock() { return s_fClock; }

inline HRESULT CountingEntropy(void* pDest, uint32_t uCount) {
  static uint8_t s_uNext = 0;
  auto* p = static_cast<uint8_t*>(pDest);
  for (uint32_t i = 0; i < uCount; ++i) p[i] = s_uNext++;
  return 0;
}

struct World {
  XCryptPriKey* pKey = nullptr;
  QebPtr<QebScript::Datum> pSettings;
};

// Made once: the crypto classes, the fixed entropy and clock, the key pair
// and settings with 16 KiB in-band windows.
inline World& GetWorld() {
  static World s_World = [] {
    World w;
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      Qebmo::GetInstance()->RegisterClass(p);
    XCryptRandom::SetEntropySourceForTesting(&CountingEntropy);
    QebPlatform::SocketTarg::SetClockForTesting(&Clock);
    w.pKey = new XCryptPriKey;
    w.pKey->AddRef();
    if (FAILED(w.pKey->Generate(XCryptKeyTransport::kModulusBits))) std::abort();
    static const char kSettings[] =
        "Target = { socket_packet_size = 1200; ib_send_window_size = 16; ib_recv_window_size = 16;"
        " sb_send_window_size = 2; sb_recv_window_size = 2; socket_recv_death = 10000;"
        " socket_lock_death = 15000; socket_sync_delay = 250; socket_lock_delay = 250;"
        " socket_send_delay = 30; socket_send_retry = 120; socket_send_preempt = true;"
        " socket_send_unack_max = 16; socket_send_sb_at_size = 0; }";
    w.pSettings = QebScript::Datum::Parse("fuzz.txt", kSettings, kSettings + sizeof(kSettings) - 1);
    return w;
  }();
  return s_World;
}

}  // namespace socketfuzz
