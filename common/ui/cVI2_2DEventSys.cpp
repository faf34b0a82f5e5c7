#include "common/ui/cVI2_2DEventSys.h"

#include <json/json.h>

#include "common/ui/cVUZ_Report.h"

cVI2_2DEventSys::cVI2_2DEventSys() = default;
cVI2_2DEventSys::~cVI2_2DEventSys() = default;

cVI2_2DEventSys::Event* cVI2_2DEventSys::GetEvent(int32_t iType) {
  if (iType < 1 || iType > kMaxType || !m_Events[iType].bExists) return nullptr;
  return &m_Events[iType];
}

cVI2_2DEventSys::Event* cVI2_2DEventSys::GetOrCreateEvent(int32_t iType) {
  if (iType < 1 || iType > kMaxType) return nullptr;
  m_Events[iType].bExists = true;
  return &m_Events[iType];
}

bool cVI2_2DEventSys::HasRunningEvents() const {
  for (const Event& e : m_Events)
    if (e.bExists && e.bActive) return true;
  return false;
}

void cVI2_2DEventSys::Update(float fStep) {
  for (Event& e : m_Events) {
    if (!e.bExists || !e.bActive) continue;
    e.fLastTime = e.fTime;
    e.fTime += fStep;
  }
}

void cVI2_2DEventSys::StopAll() {
  for (Event& e : m_Events) e.bActive = false;
}

void cVI2_2DEventSys::CloneFrom(const cVI2_2DEventSys& other) {
  if (&other == this) return;
  for (int32_t i = 0; i <= kMaxType; ++i) m_Events[i] = other.m_Events[i];
  m_pBlock = other.m_pBlock ? std::make_unique<Json::Value>(*other.m_pBlock) : nullptr;
}

void cVI2_2DEventSys::DeleteAll() {
  for (Event& e : m_Events) e = Event{};
  m_pBlock.reset();
}

bool cVI2_2DEventSys::LoadJSON(const Json::Value& value) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cVI2_2DEventSys: least form, events blocks are kept as read but run no commands");
  }
  m_pBlock = std::make_unique<Json::Value>(value);
  return true;
}

void cVI2_2DEventSys::SaveJSON(Json::Value& value) const {
  value = m_pBlock ? *m_pBlock : Json::Value(Json::objectValue);
}
