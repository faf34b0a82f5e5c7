// The chunk loader: any bytes either load into a chunk or fail cleanly, and
// freeing the chunk takes back everything its load registered.
#include "fuzz/qeb/qebscript/ScriptFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace QebScriptFuzz;
  if (size > (1u << 20)) return 0;
  StartOnce();
  const uint32_t chunks = QebScript::GetChunkCount();
  const uint32_t entries = QebScript::GetStore()->GetCount();
  const uint32_t libLoads = QebScript::FindChunk("lib")->m_LoadCount;
  InputReader in(data, size);
  if (!in.Ok()) return 0;
  if (SUCCEEDED(QebScript::Load("fuzz", in.Get()))) {
    QebScript::Chunk* c = QebScript::FindChunk("fuzz");
    Check(c != nullptr);
    QebScript::Free("fuzz");
  }
  Check(QebScript::GetChunkCount() == chunks);
  Check(QebScript::GetStore()->GetCount() == entries);
  Check(QebScript::FindChunk("lib")->m_LoadCount == libLoads);
  return 0;
}
