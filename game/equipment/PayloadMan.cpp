#include "game/equipment/PayloadMan.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_PayloadMan = {0x07735AD5, 0xD0D7, 0x4141, {0x9A, 0xD4, 0x06, 0xDD, 0x47, 0x18, 0x09, 0x81}};

static const QebClassInfo s_PayloadManInfo = {"PayloadMan", 0, sizeof(PayloadMan), &CLSID_PayloadMan, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass PayloadMan::c_class(&s_PayloadManInfo, &BaseManager::c_class, &QebCreateTracked<PayloadMan>,
                                 kCategoryEntity, nullptr);

PayloadMan::SpawnParams::SpawnParams(int32_t iKind, float fX, float fY, int32_t iOwner)
    : m_Kind(iKind),
      m_fX(fX),
      m_fY(fY),
      m_Owner(iOwner),
      m_fCreationTime(-1.0f),
      m_fVelX(0.0f),
      m_fVelY(0.0f),
      m_Flags(0),
      m_SimID(-1),
      m_OwnerTeam(kNoTeam) {}

PayloadMan::PayloadMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("PayloadMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  std::memset(&m_Ld, 0, sizeof(m_Ld));
}

PayloadMan::~PayloadMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void PayloadMan::Initialize() { std::memset(&m_Ld, 0, sizeof(m_Ld)); }

float PayloadMan::LogicUpdate(float) {
  // Without physics a payload comes to rest where it was spawned.
  for (PayloadRecord& p : m_Ld.m_Payloads)
    if (p.m_Handle != 0) p.m_Active = 0;
  return TaskMan::kLogicStep;
}

uint32_t PayloadMan::Spawn(const SpawnParams& params) {
  if (params.m_Kind <= kPayload_None || params.m_Kind >= kPayload_Max) {
    QebAssertFailed("PayloadMan", __LINE__, "payloadID < kPayload_Max");
    return 0;
  }
  if (params.m_SimID != -1) return 0;
  for (uint32_t i = 0; i < kMaxTracked; ++i) {
    PayloadRecord& p = m_Ld.m_Payloads[i];
    if (p.m_Handle != 0) continue;
    // Serial in the upper bits, slot in the low 6: never 0.
    m_Ld.m_NextSerial = (m_Ld.m_NextSerial + 1) & 0x3FFFFFFu;
    if (m_Ld.m_NextSerial == 0) m_Ld.m_NextSerial = 1;
    p.m_Handle = (m_Ld.m_NextSerial << 6) | i;
    p.m_Kind = params.m_Kind;
    p.m_Team = params.m_OwnerTeam >= 0 && params.m_OwnerTeam < kNoTeam ? params.m_OwnerTeam : kNoTeam;
    p.m_X = params.m_fX;
    p.m_Y = params.m_fY;
    p.m_Active = 1;
    p.m_Pad[0] = p.m_Pad[1] = p.m_Pad[2] = 0;
    return p.m_Handle;
  }
  return 0;
}

bool PayloadMan::Remove(uint32_t uHandle) {
  const PayloadRecord* p = Find(uHandle);
  if (p == nullptr) return false;
  std::memset(const_cast<PayloadRecord*>(p), 0, sizeof(PayloadRecord));
  return true;
}

const PayloadMan::PayloadRecord* PayloadMan::Find(uint32_t uHandle) const {
  if (uHandle == 0) return nullptr;
  const PayloadRecord& p = m_Ld.m_Payloads[uHandle & 0x3Fu];
  return p.m_Handle == uHandle ? &p : nullptr;
}

bool PayloadMan::IsAnyPayloadActive() const {
  for (const PayloadRecord& p : m_Ld.m_Payloads)
    if (p.m_Handle != 0 && p.m_Active) return true;
  return false;
}

uint32_t PayloadMan::GetNumTrackedPayloads() const {
  uint32_t n = 0;
  while (n < kMaxTracked && m_Ld.m_Payloads[n].m_Handle != 0) ++n;
  return n;
}

uint32_t PayloadMan::GetTrackedPayload(uint32_t uIndex) const {
  if (uIndex >= kMaxTracked) {
    QebAssertFailed("PayloadMan", __LINE__, "uIndex < kMaxTrackedPayloads");
    return 0;
  }
  return m_Ld.m_Payloads[uIndex].m_Handle;
}

bool PayloadMan::GetPayloadPosition(uint32_t uHandle, float& fX, float& fY) const {
  const PayloadRecord* p = Find(uHandle);
  if (p == nullptr) return false;
  fX = p->m_X;
  fY = p->m_Y;
  return true;
}

int32_t PayloadMan::GetPayloadTeam(uint32_t uHandle) const {
  const PayloadRecord* p = Find(uHandle);
  return p != nullptr ? p->m_Team : kNoTeam;
}

uint32_t PayloadMan::GetPayloadPositions(int32_t iKind, float* pXY, uint32_t uMax) const {
  uint32_t n = 0;
  for (const PayloadRecord& p : m_Ld.m_Payloads) {
    if (n >= uMax || pXY == nullptr) break;
    if (p.m_Handle == 0 || p.m_Kind != iKind) continue;
    pXY[2 * n] = p.m_X;
    pXY[2 * n + 1] = p.m_Y;
    ++n;
  }
  return n;
}

FLOW_DATA_DEFINE_CHAIN(PayloadMan, BaseManager, m_Ld)

uint32_t PayloadMan::RestoreData(const uint8_t* pIn) {
  PayloadData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a record with a bad kind, a
  // handle that does not name its own slot or a bad team is refused whole.
  bool bOk = true;
  for (uint32_t i = 0; i < kMaxTracked && bOk; ++i) {
    const PayloadRecord& p = incoming.m_Payloads[i];
    if (p.m_Handle == 0) continue;
    bOk = (p.m_Handle & 0x3Fu) == i && p.m_Kind > kPayload_None && p.m_Kind < kPayload_Max && p.m_Team >= 0 &&
          p.m_Team <= kNoTeam && p.m_Active <= 1;
  }
  if (bOk) FlowData::Restore(this, "PayloadMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string PayloadMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "PayloadMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void PayloadMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
