#include "common/ui/cNDS_ID.h"

#include <json/json.h>

#include "common/ui/cVUZ_Report.h"

cNDS_ID::cNDS_ID() = default;
cNDS_ID::~cNDS_ID() = default;

cNDS_ID::cNDS_ID(const cNDS_ID& other) {
  if (other.m_pBlock) m_pBlock = std::make_unique<Json::Value>(*other.m_pBlock);
}

cNDS_ID& cNDS_ID::operator=(const cNDS_ID& other) {
  if (this != &other) m_pBlock = other.m_pBlock ? std::make_unique<Json::Value>(*other.m_pBlock) : nullptr;
  return *this;
}

void cNDS_ID::Reset() { m_pBlock.reset(); }

void cNDS_ID::LoadJSON(const Json::Value& value) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cNDS_ID: least form, item bindings are kept as read but bind no field");
  }
  if (value.isNull()) {
    m_pBlock.reset();
    return;
  }
  m_pBlock = std::make_unique<Json::Value>(value);
  // The scene keeps 100 dirty-action groups: a group from a file outside
  // them (or not a number) would index past the table, so it means none.
  if (m_pBlock->isObject() && m_pBlock->isMember("m_DirtyActionGroup")) {
    const Json::Value& group = (*m_pBlock)["m_DirtyActionGroup"];
    const bool bInRange = group.isInt() && group.asInt() >= -1 && group.asInt() <= 99;
    if (!bInRange) (*m_pBlock)["m_DirtyActionGroup"] = -1;
  }
}

void cNDS_ID::SaveJSON(Json::Value& value) const {
  value = m_pBlock ? *m_pBlock : Json::Value(Json::objectValue);
}
