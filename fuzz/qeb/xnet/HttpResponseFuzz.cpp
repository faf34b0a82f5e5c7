// Responses from a server: the input is sent as the whole raw response
// (status line, headers, body) by a server on loopback, and a request reads
// it. It must end (completed or failed) within its time-outs, never hold
// more than the body cap, and a completed request's data must be what its
// size says.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/qeb/xnet/LoopbackHttpServer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "sys/http/SysHttpTransfer.h"

namespace {

struct HttpResponseFuzzWorld {
  LoopbackHttpServer server;
  XHttpManager* pManager = nullptr;
  HttpResponseFuzzWorld() {
    QebScript::Datum::InitSystem();
    Qebmo::GetInstance()->RegisterClass(&XHttpManagerCoreSteam::c_class);
    Qebmo::GetInstance()->RegisterClass(&XHttpRequestWinHttp::c_class);
    pManager = new XHttpManager;
    pManager->AddRef();
    static const char kConfig[] =
        "HttpConfig = { Servers = { ConnectionTimeout = 500; SendTimeout = 500; ReceiveTimeout = 500; } }";
    QebPtr<QebScript::Datum> pConfig =
        QebScript::Datum::Parse("HttpConfig.txt", kConfig, kConfig + sizeof(kConfig) - 1);
    pManager->Initialise(pConfig.Get());
    sys::SysHttpSetLoopbackOverride(server.GetPort());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static HttpResponseFuzzWorld s_world;
  s_world.server.SetResponse(std::string(reinterpret_cast<const char*>(pData), uSize));
  XHttpRequestInfo info;
  info.Url = "http://127.0.0.1/fuzz";
  info.RequestMethod = "GET";
  QebPtr<IXHttpRequest> pRequest;
  pRequest.Attach(s_world.pManager->CreateRequest(info));
  if (!pRequest) std::abort();
  for (int i = 0; i < 4000 && pRequest->GetState() == kHttpState_Busy; ++i) {
    s_world.pManager->Update(16);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const int32_t iState = pRequest->GetState();
  if (iState != kHttpState_Completed && iState != kHttpState_Failed) std::abort();  // hung past its time-outs
  if (pRequest->GetResponseSize() > XHttpRequestWinHttp::kMaxResponseBytes) std::abort();
  if (iState == kHttpState_Completed && pRequest->GetResponseSize() > 0 && !pRequest->GetResponseData())
    std::abort();
  pRequest->Cancel();
  for (int i = 0; i < 4 && s_world.pManager->GetRequestCount() > 0; ++i) s_world.pManager->Update(16);
  if (s_world.pManager->GetRequestCount() != 0) std::abort();
  return 0;
}
