// What the script runtime's fuzz targets share: the script system started
// once per process with a small, fixed set of natives and a library chunk
// ("lib", exporting "Shared") that fuzzed chunks may depend on and import
// from. Chunk files come from memory only, so a fuzzed dependency name never
// reaches the file system.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/qebscript/Chunk.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/qebscript/Store.h"
#include "qeb/qebscript/Vmach.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XMemoryStream.h"
#include "tests/qeb/qebscript/ChunkAssembler.h"

namespace QebScriptFuzz {

inline std::vector<uint8_t>& LibraryBytes() {
  static std::vector<uint8_t> bytes = [] {
    QebScriptTest::ChunkAssembler a;
    a.Export("Shared", QebScriptTest::ValueSpec::Uint(7));
    a.Export("Name", QebScriptTest::ValueSpec::Text("lib"));
    auto top = a.NewLabel();
    a.Bind(top);
    a.Op(QebScript::Vmach::kOp_Yield);
    a.Branch(QebScript::Vmach::kOp_Bru, top);
    return a.Build();
  }();
  return bytes;
}

inline HRESULT OpenFromMemory(const char* pszPath, StreamReader& reader) {
  if (std::string(pszPath) != "lib.lef") return E_FAIL;
  const std::vector<uint8_t>& bytes = LibraryBytes();
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), uint32_t(bytes.size()));
  HRESULT hr = reader.Attach(pStream);
  pStream->Release();
  return hr;
}

// Every native of the system but NativeExec (a fuzzed script could start
// fibres without end).
inline HRESULT RegisterFuzzNatives(QebScript::Store& store) {
  static QebScript::Value values[4];
  values[0].SetMethod(&QebScript::NativeKill);
  values[1].SetMethod(&QebScript::NativeAlive);
  values[2].SetMethod(&QebScript::NativeDelay);
  values[3].SetMethod(&QebScript::QebScriptThrowHook);
  const char* const names[] = {"NativeKill", "NativeAlive", "NativeDelay", "QebScriptThrowHook"};
  for (int i = 0; i < 4; ++i) store.Insert(QebScript::NameKey(names[i]), &values[i]);
  return S_OK;
}

// Starts the system once, with "lib" loaded.
inline void StartOnce() {
  static bool started = [] {
    QebScript::SetChunkOpener(&OpenFromMemory);
    QebScript::Initialise(&RegisterFuzzNatives);
    QebScript::Load("lib");
    QebScript::Vmach::SetAtomicLimit(20000);
    std::atexit([] { QebScript::Shutdown(); });
    return true;
  }();
  (void)started;
}

// A reader over the input; false when not even the mark is there.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) {
    IXMemoryMappedStream* pStream = QebCreateMemoryStream(data, uint32_t(size));
    m_bOk = SUCCEEDED(m_Reader.Attach(pStream));
    pStream->Release();
  }
  ~InputReader() { m_Reader.Detach(); }
  bool Ok() const { return m_bOk; }
  StreamReader& Get() { return m_Reader; }

 private:
  StreamReader m_Reader;
  bool m_bOk = false;
};

inline void Check(bool bCondition) {
  if (!bCondition) std::abort();
}

}  // namespace QebScriptFuzz
