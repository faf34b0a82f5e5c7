// The loader of the script system's saved state: a stream is either taken
// whole or refused with the running state left as it was.
#include <cstring>

#include "fuzz/qeb/qebscript/ScriptFuzzSupport.h"
#include "qeb/stream/StreamWriter.h"

namespace {

std::vector<uint8_t> SaveState() {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  std::vector<uint8_t> out;
  {
    StreamWriter w;
    w.Attach(pStream, false);
    QebScript::Save(w);
    w.Detach();
  }
  XStreamBuffer buffer{};
  XStreamStats stats;
  pStream->GetBuffer(&buffer);
  pStream->Stat(&stats);
  out.assign(buffer.pData, buffer.pData + stats.uSize);
  pStream->Release();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace QebScriptFuzz;
  if (size > (1u << 20)) return 0;
  StartOnce();
  // A known state: two fibres of "lib".
  static bool ready = [] {
    QebScript::Exec("lib");
    QebScript::Exec("lib");
    QebScript::Update(1.0f / 60.0f);
    return true;
  }();
  (void)ready;
  const std::vector<uint8_t> before = SaveState();
  InputReader in(data, size);
  if (!in.Ok()) return 0;
  if (FAILED(QebScript::Load(in.Get()))) {
    Check(SaveState() == before);
  } else {
    // A state taken is one that saves and runs.
    QebScript::Update(1.0f / 60.0f);
    SaveState();
    // Back to the known state for the next input.
    InputReader again(before.data(), before.size());
    Check(SUCCEEDED(QebScript::Load(again.Get())));
  }
  return 0;
}
