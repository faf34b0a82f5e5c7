// The animation group file is data the game loads at start: any text must
// give groups the poser can pick from without reading past them (odd child
// counts, empty groups, unknown clips and speech events included).
#include <cstdint>
#include <cstdlib>

#include "game/creatures/ZarnAnimGroups.h"
#include "game/creatures/ZarnPoserCore.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

// A core whose clip library knows a few of the names the seeds use.
ZarnPoserCore& ZarnAnimGroupsFuzzCore() {
  static ZarnPoserCore* s_pCore = [] {
    QebScript::Datum::InitSystem();
    XAnimClipLibrary* pClips = new XAnimClipLibrary();
    pClips->AddRef();
    pClips->SetAttributeCount(1);
    pClips->AddClip(XAnimClipInfo{"Breathe", 2.0f}, nullptr);
    pClips->AddClip(XAnimClipInfo{"Die", 1.5f}, nullptr);
    pClips->AddClip(XAnimClipInfo{"IdleA", 1.0f}, nullptr);
    ZarnPoserCore* p = new ZarnPoserCore;
    p->AddRef();
    p->SetClipLibrary(pClips);
    return p;
  }();
  return *s_pCore;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // odd counts and unknown names are reported, not fatal
  ZarnPoserCore& core = ZarnAnimGroupsFuzzCore();
  const char* pBegin = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("ZarnAnimationGroups.txt", pBegin, pBegin + uSize);
  ZarnAnimGroups groups;
  groups.Load(pRoot.Get(), core);
  for (int32_t g = 0; g < ZarnAnimGroups::kNumGroups; ++g) {
    const uint32_t n = groups.GetCount(g);
    if (n > ZarnAnimGroups::kMaxEntriesPerGroup) std::abort();
    for (float r : {0.0f, 0.5f, 1.0f}) {
      if (n == 0) continue;
      const ZarnAnimGroups::Entry* pEntry = groups.GetEntry(g, ZarnAnimGroups::IndexFromRand(r, n));
      if (pEntry == nullptr) std::abort();
      if (pEntry->m_iClip < -1 || pEntry->m_iClip > 2 || pEntry->m_iSpeech < -1) std::abort();
    }
    if (groups.GetEntry(g, n) != nullptr) std::abort();
  }
  return 0;
}
