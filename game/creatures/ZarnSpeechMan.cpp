#include "game/creatures/ZarnSpeechMan.h"

#include "game/creatures/ZarnMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ZarnSpeechMan = {
    0x4155761B, 0x8CCE, 0x45EC, {0x90, 0xF8, 0xDA, 0x6A, 0xC3, 0x53, 0xFB, 0xDF}};

static const QebClassInfo s_ZarnSpeechManInfo = {"ZarnSpeechMan", 0, sizeof(ZarnSpeechMan), &CLSID_ZarnSpeechMan,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnSpeechMan::c_class(&s_ZarnSpeechManInfo, &BaseManager::c_class, &QebCreateTracked<ZarnSpeechMan>,
                                    kCategoryEntity, nullptr);

namespace {

int32_t CurrentZarn() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pStats == nullptr || pZarns == nullptr) return -1;
  const int32_t z = static_cast<int32_t>(pStats->GetCurrentZarnIndex());
  return z < pZarns->GetNumZarns() && pZarns->IsInPlay(z) ? z : -1;
}

}  // namespace

ZarnSpeechMan::ZarnSpeechMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ZarnSpeechMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  for (int32_t& h : m_LastHealth) h = 0;
}

ZarnSpeechMan::~ZarnSpeechMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ZarnSpeechMan::Initialize() {
  m_uHead = m_uCount = m_uLinesThisTurn = 0;
  m_bInTurn = false;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  for (int32_t i = 0; i < 48; ++i) {
    const ZarnMan::ZarnRecord* p = pZarns != nullptr && i < pZarns->GetNumZarns() ? pZarns->GetZarn(i) : nullptr;
    m_LastHealth[i] = p != nullptr ? p->m_Health : 0;
  }
}

void ZarnSpeechMan::Queue(int32_t iZarn, const char* pszKind) {
  if (m_uCount == kMaxQueued) {  // the oldest line makes room
    m_uHead = (m_uHead + 1) % kMaxQueued;
    --m_uCount;
  }
  Line& line = m_Queue[(m_uHead + m_uCount) % kMaxQueued];
  line.m_Zarn = iZarn;
  line.m_Kind = pszKind;
  ++m_uCount;
  ++m_uLinesThisTurn;
}

bool ZarnSpeechMan::TakeLine(Line& out) {
  if (m_uCount == 0) return false;
  out = m_Queue[m_uHead];
  m_uHead = (m_uHead + 1) % kMaxQueued;
  --m_uCount;
  return true;
}

void ZarnSpeechMan::Say(const char* pszKind) {
  if (IsInSimulation() || pszKind == nullptr) return;
  const int32_t z = CurrentZarn();
  if (z < 0) return;
  Queue(z, pszKind);
}

void ZarnSpeechMan::OnTurnStart() {
  m_bInTurn = true;
  m_uLinesThisTurn = 0;
}

void ZarnSpeechMan::EndTurn() { m_bInTurn = false; }

void ZarnSpeechMan::OnDamageApplied() {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return;
  for (int32_t i = 0; i < pZarns->GetNumZarns() && i < 48; ++i) {
    const ZarnMan::ZarnRecord* p = pZarns->GetZarn(i);
    if (p == nullptr) continue;
    if (p->m_Health < m_LastHealth[i] && !IsInSimulation())
      Queue(i, p->m_Health <= 0 ? "Dying" : "Damaged");
    m_LastHealth[i] = p->m_Health;
  }
}

void ZarnSpeechMan::OnEntersBuilding(int32_t iZarn, uint32_t) {
  if (IsInSimulation() || iZarn < 0 || iZarn != CurrentZarn()) return;
  Queue(iZarn, "EntersBuilding");
}
