#include "game/progression/CriteriaMan.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_CriteriaManInfo = {
    "CriteriaMan", 0, sizeof(CriteriaMan), &CLSID_CriteriaMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass CriteriaMan::c_class(&s_CriteriaManInfo, &Service::c_class, &QebCreateTracked<CriteriaMan>,
                                   kCategoryService, nullptr);

CriteriaMan::CriteriaMan() {
  QEB_ASSERT(c_pTheInstance == 0 && "spTheInstance == 0");
  c_pTheInstance = this;
  static bool s_bNoted = false;
  if (!s_bNoted) {
    s_bNoted = true;
    MatchFlowLog("%s", GetLeastFormNote());
  }
}

CriteriaMan::~CriteriaMan() {
  QEB_ASSERT(c_pTheInstance != nullptr && "spTheInstance != NULL");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

const char* CriteriaMan::GetLeastFormNote() {
  return "CriteriaMan: least form, criterion events are counted; no criterion is loaded or evaluated, so no "
         "milestone progresses";
}

void CriteriaMan::SendEvent(const QebPlatform::Gamer&, uint32_t uEvent, const CriterionValue* pValues,
                            uint32_t uCount) {
  if (uEvent >= kNumCriterionEvents) return;
  ++m_auCounts[uEvent];
  ++m_uTotal;
  m_uLastEvent = uEvent;
  m_uLastCount = (pValues == nullptr) ? 0 : (uCount < kMaxValues ? uCount : kMaxValues);
  m_aLast = {};
  for (uint32_t u = 0; u < m_uLastCount; ++u) {
    const CriterionValue& value = pValues[u];
    StoredValue& stored = m_aLast[u];
    stored.m_eType = value.m_eType;
    if (value.m_pValue == nullptr) continue;
    switch (value.m_eType) {
      case CriterionValue::kCVT_bool:
        stored.m_uValue = *static_cast<const bool*>(value.m_pValue) ? 1u : 0u;
        break;
      case CriterionValue::kCVT_uint32:
        std::memcpy(&stored.m_uValue, value.m_pValue, sizeof(uint32_t));
        break;
      case CriterionValue::kCVT_float32:
        std::memcpy(&stored.m_fValue, value.m_pValue, sizeof(float));
        break;
      default:
        break;
    }
  }
}

const CriteriaMan::StoredValue& CriteriaMan::GetLastValue(uint32_t uIndex) const {
  static const StoredValue s_CriteriaManUnset;
  return uIndex < kMaxValues ? m_aLast[uIndex] : s_CriteriaManUnset;
}
