// The binary form of the MatchSpec from a peer or a file: any
// bytes either read whole or fail and leave the MatchSpec as it was;
// what was read writes back in a form that reads again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/MatchSpecFromBytes.h"
#include "game/matchspec/AddrMap.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace {

void Quiet(const char*) {}

std::vector<uint8_t> Write() {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  StreamWriter writer;
  writer.Attach(pStream, false);
  if (FAILED(MatchSpec::Serialise(writer))) std::abort();
  writer.Detach();
  XStreamStats stats;
  pStream->Stat(&stats);
  std::vector<uint8_t> bytes(stats.uSize);
  pStream->Seek(0, XSTREAM_SEEK_SET, nullptr);
  pStream->Read(bytes.data(), stats.uSize, nullptr);
  pStream->Release();
  return bytes;
}

HRESULT Read(const uint8_t* pData, size_t uSize) { return fuzzsupport::ReadMatchSpecFromBytes(pData, uSize); }

void Reset() {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
    MatchSpecDebug::SetFailureHook(&Quiet);
  }
  Reset();
  // Taken per input: the presence marks an earlier read left outlive a
  // reset, and with them the fields the repair passes by.
  const std::vector<uint8_t> before = Write();
  const std::vector<uint8_t> marksBefore = MatchSpecDebug::GetMarkMap().GetMarks();
  const uint32_t uStateBefore = MatchSpec::GetState();
  if (FAILED(Read(data, size))) {
    if (Write() != before || MatchSpecDebug::GetMarkMap().GetMarks() != marksBefore ||
        MatchSpec::GetState() != uStateBefore)
      std::abort();  // a failed read changed the MatchSpec
    return 0;
  }
  // What was accepted writes back, and reads back to the same bytes.
  const std::vector<uint8_t> again = Write();
  if (FAILED(Read(again.data(), again.size()))) std::abort();
  if (Write() != again) std::abort();
  return 0;
}
