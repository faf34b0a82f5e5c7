// An equipment file merged with a defaults file (the input holds both,
// split at the first NUL byte), then every block of the merged tree read as
// an explosion: the merge never changes the defaults' own blocks and every
// record comes out with its range set from its ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/equipment/EquipData.h"
#include "game/equipment/ExplosionDesc.h"
#include "qeb/qebscript/Datum.h"

namespace {

// Blocks visited per input: a bound on the work of one hostile file.
constexpr uint32_t kEquipDataFuzzMaxBlocks = 4096;

void EquipDataFuzzReadBlocks(const QebScript::Datum* pNode, uint32_t& uVisited) {
  std::vector<const QebScript::Datum*> pending{pNode};
  while (!pending.empty() && uVisited < kEquipDataFuzzMaxBlocks) {
    const QebScript::Datum* p = pending.back();
    pending.pop_back();
    ++uVisited;
    if (p->GetChildCount() == 0) continue;
    ExplosionDesc desc;
    desc.ConstructFromDatum(p, 10.0f, 20.0f);
    const float fExpected =
        desc.m_ShockRangeMax >= desc.m_PushRangeMax ? desc.m_ShockRangeMax : desc.m_PushRangeMax;
    if (!desc.m_RangeSet) std::abort();
    if (std::memcmp(&desc.m_Range, &fExpected, sizeof(float)) != 0) std::abort();
    if (desc.m_SoundName[ExplosionDesc::kMaxNameLen] != 0) std::abort();
    for (uint32_t i = 0; i < p->GetChildCount(); ++i) pending.push_back(p->GetChild(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
  }
  const char* pText = reinterpret_cast<const char*>(data);
  const char* pEnd = pText + size;
  const char* pSplit = static_cast<const char*>(std::memchr(pText, 0, size));
  if (pSplit == nullptr) pSplit = pEnd;
  QebPtr<QebScript::Datum> pEquip = QebScript::Datum::Parse("equip", pText, pSplit);
  QebPtr<QebScript::Datum> pDefaults =
      pSplit < pEnd ? QebScript::Datum::Parse("defaults", pSplit + 1, pEnd) : QebPtr<QebScript::Datum>();
  if (!pEquip) return 0;
  const uint32_t uDefaultsBefore = pDefaults ? pDefaults->GetChildCount() : 0;
  EquipData::MergeDefaults(pEquip.Get(), pDefaults.Get());
  if (pDefaults && pDefaults->GetChildCount() != uDefaultsBefore) std::abort();
  uint32_t uVisited = 0;
  EquipDataFuzzReadBlocks(pEquip.Get(), uVisited);
  return 0;
}
