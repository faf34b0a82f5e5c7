// A poser's 600-byte block comes from replays and peers: any bytes must be
// refused whole or restored into actions, phases and slots the poser's
// updates can run on.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/app/GameOptions.h"
#include "game/creatures/ZarnPoser.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

ZarnPoser& ZarnPoserRestoreFuzzPoser() {
  static ZarnPoser* s_pPoser = [] {
    QebAssertCapture capture;
    GameOptions::Create();
    QebScript::Datum::InitSystem();
    const char kGroups[] = "G = { Breathe = { Anim = \"Breathe\"; Speech = \"\"; } }";
    QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("groups", kGroups, kGroups + sizeof(kGroups) - 1);
    ZarnPoser* p = new ZarnPoser;
    p->AddRef();
    p->Initialize();
    p->LoadAnimGroups(pRoot.Get());
    p->LoadBodyClips();
    p->RefreshRandomLatches();
    return p;
  }();
  return *s_pPoser;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  ZarnPoser& p = ZarnPoserRestoreFuzzPoser();
  std::vector<uint8_t> good(p.GetDataSize());
  p.SaveData(good.data());
  FuzzRestoreOverlay(p, pData, uSize, ZarnPoser::kOwnDataSize + 1);  // the block and the core's byte
  if (!ZarnPoser::IsValidData(p.GetData())) std::abort();
  p.PostRestoreSnapshot();
  // What a restored poser does next must stay in range.
  for (int32_t i = 0; i < 3; ++i) {
    p.SetLogicalTime(static_cast<float>(i) / 60.0f);
    p.LogicUpdate(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, true, i == 1);
  }
  p.SetAction(ZarnPoser::kIdle);
  p.RestoreData(good.data());
  p.PostRestoreSnapshot();
  return 0;
}
