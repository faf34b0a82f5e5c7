// The virtual machine over a loaded chunk: two fibres run for a few logic
// ticks under the usual budget; every run returns, and freeing the chunk
// ends its fibres.
#include "fuzz/qeb/qebscript/ScriptFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace QebScriptFuzz;
  if (size > (1u << 16)) return 0;
  StartOnce();
  InputReader in(data, size);
  if (!in.Ok()) return 0;
  if (FAILED(QebScript::Load("fuzz", in.Get()))) return 0;
  uint32_t a = 0, b = 0;
  QebScript::Exec("fuzz", &a);
  QebScript::Exec("fuzz", &b);
  for (int tick = 0; tick < 4; ++tick) QebScript::Update(1.0f / 60.0f);
  QebScript::Free("fuzz");
  Check(!QebScript::IsAlive(a) && !QebScript::IsAlive(b));
  Check(QebScript::GetVmachCount() == 0);
  return 0;
}
