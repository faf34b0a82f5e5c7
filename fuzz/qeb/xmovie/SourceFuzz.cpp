// Bytes as a movie through the decoding source: opened from memory, then
// twenty updates (the decoder runs as fast as it can), then a stop carried
// through. The source either refuses the bytes and stays idle, or plays and
// stops within its updates; it never crashes or hangs.
#include <cstdint>
#include <cstdlib>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xs/XSUnit.h"
#include "sys/movie/SysMovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    QebMovieRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
  QebPtr<IXMovieBlackBox> pSource;
  pSource.Attach(QebCreateObjectWithInterface<IXMovieBlackBox>(CLSID_XMovieBlackBoxPC, IID_IXMovieBlackBox));
  if (!pSource) std::abort();
  auto* pImpl = static_cast<XMovieBlackBoxPC*>(pSource.Get());
  pImpl->SetPaced(false);
  pSource->Init(nullptr);
  if (FAILED(pImpl->OpenBytes(data, size, false))) {
    if (size <= SysMovieDecoder::kMaxMemoryBytes) std::abort();
  }
  float fTime = 0.0f;
  for (int i = 0; i < 20; ++i) pSource->Update(&fTime);
  pSource->Stop();
  for (int i = 0; i < 3; ++i) pSource->Update(&fTime);
  if (pSource->Stop() != S_OK || pImpl->IsPlaying()) std::abort();
  pSource.Release();
  Qebmo::GetInstance()->ReleaseObject(CLSID_XMovieBlackBoxPC);
  return 0;
}
