/*
 * Ties one script function to the event type that lets it run and forwards the sequence's calls to
 * that function. The event owns the function, and each forwarding call tolerates its absence, as
 * after ClearFunction. Saving nests the type and the function's arguments in "ES_EventBase";
 * loading needs the function to exist already, since it fills that object.
 */
#include "common/eventsystem/ES_EventBase.h"

#include <json/json.h>

#include "common/eventsystem/ES_BaseFunction.h"
#include "qeb/xbase/QebAssert.h"

namespace ES_EventBaseFiles {
constexpr const char* kSourceFile = "ES_EventBase";
}

ES_EventBase::ES_EventBase(std::unique_ptr<ES_BaseFunction> pFunction) : m_pFunction(std::move(pFunction)) {
  // Copied once, so a later change of the function's name does not show here.
  if (m_pFunction) m_Name = m_pFunction->GetFunctionName();
}

ES_EventBase::~ES_EventBase() = default;

void ES_EventBase::ClearFunction() {
  m_eEventType = ES_EVENT_IN_TURN;
  m_Name = "";
  m_pFunction.reset();
}

void ES_EventBase::ResetFunction() {
  if (m_pFunction) m_pFunction->Reset();
}

bool ES_EventBase::ExecuteFunction() { return m_pFunction ? m_pFunction->Execute() : false; }

int32_t ES_EventBase::GetFunctionJumpIndex() const { return m_pFunction ? m_pFunction->GetJumpIndex() : 0; }

void ES_EventBase::AcquireFunctionIDs() {
  if (m_pFunction) m_pFunction->AcquireIDs();
}

bool ES_EventBase::RunsEveryUpdate() const { return m_pFunction && m_pFunction->RunsEveryUpdate(); }

bool ES_EventBase::SerialiserOut(Json::Value& e) const {
  XIDBase::SerialiserOut(e);
  Json::Value& o = e["ES_EventBase"];
  o["m_eEventType"] = m_eEventType;
  if (!m_pFunction) {
    QebAssertFailed(ES_EventBaseFiles::kSourceFile, __LINE__, "m_pFunction");
    return true;
  }
  m_pFunction->SerialiserOut(o);
  return true;
}

bool ES_EventBase::SerialiserIn(const Json::Value& e) {
  ES_JsonDocument document;
  document.Assign(e);
  return SerialiserIn(document.GetRoot());
}

bool ES_EventBase::SerialiserIn(const ES_JsonDocument::Node& e) {
  XIDBase::SerialiserIn(e);
  const ES_JsonDocument::Node& o = e.GetMember("ES_EventBase");
  // The fallback 0 is none of the ES_EventType values, so it matches none of them in a sequence's
  // type check.
  m_eEventType = o.GetMember("m_eEventType").AsI32(0);
  if (!m_pFunction) {
    QebAssertFailed(ES_EventBaseFiles::kSourceFile, __LINE__, "m_pFunction");
    return true;
  }
  m_pFunction->SerialiserIn(o);
  return true;
}
