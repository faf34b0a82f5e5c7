// The flow graph's decision items: a question, decided once by its
// callback's answer (the index of the link to follow), and an exception, a
// global condition polled every tick that puts its target scene on top of
// the flow while the condition holds.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_RFlowBase.h"

class cVI2_RFlowScene;

class cVI2_RFlowQuestion : public cVI2_RFlowBase {
 public:
  cVI2_RFlowBase* Clone() const override;
  uint16_t GetType() const override { return FLOW_TYPE_QUESTION; }
  bool IsQuestion() const override { return true; }
  void Reset() override;
  bool GameLoad(const Json::Value& entry) override;
  // Asks the callback and enters the item its answer leads to; 7 once
  // decided, 31299 to be asked again, 3 when the answer leads nowhere.
  int32_t Evaluate(float fA, float fB, bool bPaused) override;
  // Walks a chain of questions without entering anything: 7 with the item
  // to go to in out, 31299 with the question that waits, else 3, 6 or 7.
  int32_t Resolve(cVI2_RFlowBase*& pOut);

  XID m_QuestionID;

 private:
  // Steps 2 to 7 of Evaluate: the destination, or null with the code.
  cVI2_RFlowBase* Decide(int32_t& iCode, bool bResolving);
};

class cVI2_RFlowException : public cVI2_RFlowBase {
 public:
  cVI2_RFlowBase* Clone() const override;
  uint16_t GetType() const override { return FLOW_TYPE_EXCEPTION; }
  bool IsException() const override { return true; }
  void Reset() override;
  bool GameLoad(const Json::Value& entry) override;
  // Polls the condition (every logic tick unless paused).
  bool Poll(float fA, float fB);
  // The first link's destination when it is a graph scene.
  cVI2_RFlowScene* GetTargetScene() const;

  bool m_bTriggered = false;
  bool m_bAutoExit = false;
  int32_t m_DialogIndex = -1;
  XID m_GlobalExceptionCallbackID;
};
