// "ParticleList.txt": any bytes give at most 128 effect file names, each
// terminated, shorter than 256 bytes and ending in ".txt".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/effects/ParticleMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refused names are reported, not fatal
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  pParticles->ReadEffectList(strText.c_str());
  if (pParticles->GetFileCount() > ParticleMan::kMaxFiles) std::abort();
  for (uint32_t i = 0; i < pParticles->GetFileCount(); ++i) {
    const char* pszName = pParticles->GetFileName(i);
    const size_t uLength = strnlen(pszName, ParticleMan::kNameSize);
    if (uLength >= ParticleMan::kNameSize || uLength < 4 || std::memcmp(pszName + uLength - 4, ".txt", 4) != 0)
      std::abort();
  }
  return 0;
}
