// A peer's in-band stream as a remote reads it: frames (a length counting
// itself, then a page record) one after another. A looper carries the
// fuzzer's bytes to its own receive side; the remote downloads what reads
// as whole pages within their frames and ends as corrupted at the first
// frame that does not, never reading past a frame or the window.
#include <cstdint>
#include <cstdlib>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformLooperTarg.h"
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"
#include "qeb/qebscript/Datum.h"
#include "fuzz/qeb/qebplatform/SocketFuzzSupport.h"

using namespace QebPlatform;

namespace {

// The dictionary of the pages the harness knows.
DataDictImpl* Dictionary() {
  static ImplPtr<DataDictImpl> s_pDict = [] {
    socketfuzz::GetWorld();
    static const char kForms[] =
        "data_forms = { Blob = { Index = kClassId_Uint32; Data = kClassId_Buffer; }"
        " Nest = { Inner = kClassId_DataPage; Items = kClassId_Vector; Name = kClassId_String; } }";
    QebPtr<QebScript::Datum> pForms = QebScript::Datum::Parse("forms.txt", kForms, kForms + sizeof(kForms) - 1);
    ImplPtr<DataDictImpl> pDict = new DataDictImpl;
    pDict->ImportForms("Fuzz", *pForms);
    return pDict;
  }();
  return s_pDict.Get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 12000) return 0;
  socketfuzz::World& w = socketfuzz::GetWorld();
  float& s_fClock = socketfuzz::s_fClock;
  ImplPtr<LooperTarg> pLoop = new LooperTarg;
  pLoop->Initialise(w.pSettings.Get(), 3, 7, w.pKey);
  ImplPtr<RemoteTarg> pRemote = new RemoteTarg(Dictionary(), pLoop.Get());
  for (int i = 0; i < 100 && pRemote->GetResult() != kResult_Running; ++i) {
    s_fClock += 0.05f;
    pRemote->Update();
  }
  if (pRemote->GetResult() != kResult_Running) std::abort();
  uint32_t uAt = 0;
  for (int i = 0; i < 200 && pRemote->GetResult() == kResult_Running; ++i) {
    if (uAt < uSize) uAt += pLoop->SendBytes(pData + uAt, static_cast<uint32_t>(uSize - uAt));
    s_fClock += 0.05f;
    pRemote->Update();
    for (;;) {
      ImplPtr<DataPageImpl> page;
      pRemote->Download(page);
      if (!page) break;
    }
    if (uAt == uSize && i > 20) break;
  }
  if (pRemote->GetResult() != kResult_Running && pRemote->GetResult() != kResult_RemoteCorrupted) std::abort();
  uint32_t uUsed = 0, uCapacity = 0;
  pLoop->GetReceiveUsage(&uUsed, &uCapacity);
  if (uUsed > uCapacity) std::abort();
  return 0;
}
