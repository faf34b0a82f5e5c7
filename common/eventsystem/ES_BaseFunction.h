// The base of the script functions that events run: querists (conditions),
// actors, spawners and control flow. A sequence drives a function through
// Activate, Execute (true once it has completed), GetJumpIndex and
// Deactivate; Reset drops it back on a sequence reset or rewind.
//
// Each concrete function declares its arguments in its constructor, in the
// order the editor shows them, as descriptors over its own members; the
// event-system files read and write them generically under the function's
// display name ("MetaDataCount", "MetaData[%d]"), matched by name and type.
#pragma once

#include <cstdint>
#include <vector>

#include "common/eventsystem/ES_GenericArg.h"
#include "common/eventsystem/XIDBase.h"
#include "qeb/xbase/XString.h"

class ES_BaseFunction : public XIDBase {
 public:
  // Stored argument entries read at most; a function has a handful.
  static constexpr uint32_t kMaxMetaData = 500;

  ES_BaseFunction();
  ES_BaseFunction(const ES_BaseFunction&) = delete;
  ES_BaseFunction& operator=(const ES_BaseFunction&) = delete;
  ~ES_BaseFunction() override;

  XIDBase* Clone() const override { return nullptr; }
  // v is the event's "ES_EventBase" object; the arguments live under the
  // member named by the display name.
  bool SerialiserIn(const Json::Value& v) override;
  // Function families with data of their own beside the arguments extend
  // this reading (the library value's form above reads through it).
  virtual bool SerialiserIn(const ES_JsonDocument::Node& v);
  bool SerialiserOut(Json::Value& v) const override;

  virtual const XString& GetFunctionName() const { return m_Name; }
  virtual void Activate() { m_bActive = true; }
  virtual bool IsActive() const { return m_bActive; }
  virtual void Deactivate() { m_bActive = false; }
  // True once the function has completed and its sequence may move on.
  virtual bool Execute() = 0;
  virtual void Reset() { m_bActive = false; }
  // The event to go to next; -1 for the following one.
  virtual int32_t GetJumpIndex() const { return -1; }
  // Takes the ids the function will need (spawners take their object's id);
  // run when the function is placed in a sequence.
  virtual void AcquireIDs() = 0;

  bool RunsEveryUpdate() const { return m_bRunsEveryUpdate; }
  bool ChainsNext() const { return m_bChainNext; }
  const std::vector<ES_GenericArg>& GetArgs() const { return m_Args; }

 protected:
  // Declares the next argument over one of the function's own members.
  void AddArg(const char* pszName, const char* pszType, void* pValue, bool bIsEnum, uint32_t uSize);

  std::vector<ES_GenericArg> m_Args;
  bool m_bActive = false;
  XString m_Name = "BASE NAME";
  bool m_bRunsEveryUpdate = false;
  bool m_bChainNext = false;
};
