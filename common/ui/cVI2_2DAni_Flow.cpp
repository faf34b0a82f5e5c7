#include "common/ui/cVI2_2DAni_Flow.h"

#include <json/json.h>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DAni_FlowDetail {
cVI2_2DScene* OwnerScene(const cVI2_2DAni& command) {
  cVI2_2DP* pItem = command.GetItem();
  return pItem ? pItem->GetOwnerScene() : nullptr;
}
}  // namespace cVI2_2DAni_FlowDetail

// --- CloseTab
cVI2_2DAni* cVI2_2DAni_CloseTab::Clone() const {
  auto* pClone = new cVI2_2DAni_CloseTab();
  pClone->AssignBase(*this);
  pClone->m_uTabGroup = m_uTabGroup;
  return pClone;
}

void cVI2_2DAni_CloseTab::Reset() {
  cVI2_2DAni::Reset();
  m_uTabGroup = 0;
}

int32_t cVI2_2DAni_CloseTab::Execute(float, float) {
  cVI2_2DScene* pScene = cVI2_2DAni_FlowDetail::OwnerScene(*this);
  QEB_ASSERT(pScene != nullptr && "pScene != NULL");
  if (pScene) pScene->GetFocusSystem().CloseTabGroup(m_uTabGroup);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_CloseTab::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_uTabGroup"] = m_uTabGroup;
  return true;
}

bool cVI2_2DAni_CloseTab::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uTabGroup = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroup"));
  return true;
}

// --- CloseTabOrContinue
cVI2_2DAni* cVI2_2DAni_CloseTabOrContinue::Clone() const {
  auto* pClone = new cVI2_2DAni_CloseTabOrContinue();
  pClone->AssignBase(*this);
  pClone->m_uTabGroupClose = m_uTabGroupClose;
  pClone->m_uTabGroupContinue = m_uTabGroupContinue;
  return pClone;
}

void cVI2_2DAni_CloseTabOrContinue::Reset() {
  cVI2_2DAni::Reset();
  m_uTabGroupClose = 0;
  m_uTabGroupContinue = 0;
}

int32_t cVI2_2DAni_CloseTabOrContinue::Execute(float, float) {
  cVI2_2DScene* pScene = cVI2_2DAni_FlowDetail::OwnerScene(*this);
  QEB_ASSERT(pScene != nullptr && "pScene != NULL");
  if (!pScene) return VI2ANI_RESULT_CONTINUE;
  cVI2_FocusSystem& focus = pScene->GetFocusSystem();
  const bool bHadOpen = focus.HasOpenTab();
  const bool bKeep = focus.HasOpenTabInGroup(m_uTabGroupContinue);
  focus.CloseTabGroup(m_uTabGroupClose);
  return (bKeep || bHadOpen) ? VI2ANI_RESULT_REWIND : VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_CloseTabOrContinue::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_uTabGroupClose"] = m_uTabGroupClose;
  value["m_uTabGroupContinue"] = m_uTabGroupContinue;
  return true;
}

bool cVI2_2DAni_CloseTabOrContinue::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uTabGroupClose = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroupClose"));
  m_uTabGroupContinue = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroupContinue"));
  return true;
}

// --- BlockPlatform
cVI2_2DAni* cVI2_2DAni_BlockPlatform::Clone() const {
  auto* pClone = new cVI2_2DAni_BlockPlatform();
  pClone->AssignBase(*this);
  pClone->m_bPC = m_bPC;
  pClone->m_bOSX = m_bOSX;
  pClone->m_bLINUX = m_bLINUX;
  pClone->m_bXBOXONE = m_bXBOXONE;
  pClone->m_bXBOX360 = m_bXBOX360;
  pClone->m_bPS4 = m_bPS4;
  return pClone;
}

void cVI2_2DAni_BlockPlatform::Reset() {
  cVI2_2DAni::Reset();
  m_bPC = m_bOSX = m_bLINUX = m_bXBOXONE = m_bXBOX360 = m_bPS4 = false;
}

int32_t cVI2_2DAni_BlockPlatform::Execute(float, float) {
  QEB_ASSERT(cVI2_2DAni_FlowDetail::OwnerScene(*this) != nullptr && "pScene != NULL");
  return m_bPC ? VI2ANI_RESULT_REWIND : VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_BlockPlatform::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_bPC"] = m_bPC;
  value["m_bOSX"] = m_bOSX;
  value["m_bLINUX"] = m_bLINUX;
  value["m_bXBOXONE"] = m_bXBOXONE;
  value["m_bXBOX360"] = m_bXBOX360;
  value["m_bPS4"] = m_bPS4;
  return true;
}

bool cVI2_2DAni_BlockPlatform::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  cVI2_2DAni::LoadJSON(value);
  m_bPC = Bool(Member(value, "m_bPC"));
  m_bOSX = Bool(Member(value, "m_bOSX"));
  m_bLINUX = Bool(Member(value, "m_bLINUX"));
  m_bXBOXONE = Bool(Member(value, "m_bXBOXONE"));
  m_bXBOX360 = Bool(Member(value, "m_bXBOX360"));
  m_bPS4 = Bool(Member(value, "m_bPS4"));
  return true;
}
