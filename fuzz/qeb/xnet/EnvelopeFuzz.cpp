// Responses from outside through the envelope decoder: anything that is not
// a valid envelope comes back unchanged, and the cipher takes any bytes and
// any IV without reading past them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"

namespace {

XHttpManager* EnvelopeFuzzManager() {
  static XHttpManager* s_pManager = [] {
    QebScript::Datum::InitSystem();
    Qebmo::GetInstance()->RegisterClass(&XHttpManagerCoreSteam::c_class);
    auto* pManager = new XHttpManager;
    pManager->AddRef();
    static const char kConfig[] = "HttpConfig = { UseAESEncryption = true; }";
    QebPtr<QebScript::Datum> pConfig =
        QebScript::Datum::Parse("HttpConfig.txt", kConfig, kConfig + sizeof(kConfig) - 1);
    pManager->Initialise(pConfig.Get());
    return pManager;
  }();
  return s_pManager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  XHttpManager* pManager = EnvelopeFuzzManager();
  if (!pManager->GetCore()) std::abort();
  const std::string input(reinterpret_cast<const char*>(pData), uSize);
  const std::string decoded = pManager->GetAESDecodedJSON(input);
  (void)decoded;
  // The first byte splits the rest into IV and ciphertext.
  if (uSize > 0) {
    const size_t uIv = pData[0] % 24;
    const std::string rest = input.substr(1);
    const std::string iv = rest.substr(0, uIv < rest.size() ? uIv : rest.size());
    const std::string cipher = rest.substr(iv.size());
    const std::string plain = pManager->GetCore()->Decrypt(cipher, iv);
    if (iv.size() < 16 && !plain.empty()) std::abort();
  }
  return 0;
}
