// Gophers: the answer to one request page, and the game's handle of it.
//
// A gopher is pending from its creation until the target's answer page is
// routed to it on the main thread; then its result and answer objects never
// change. Gophers are created, answered and polled on the main thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataDescImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class GopherImpl : public ObjectImpl {
 public:
  explicit GopherImpl(uint32_t uGophid);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Gopher; }
  // Stores the result and shares the answer objects. Answering twice, or
  // with kResult_Pending, is reported ("(m_Result == kResult_Pending) &&
  // (Result != kResult_Pending)") and stores nothing.
  virtual void Answer(Result Result, const DataVector& answers);

  uint32_t GetGophid() const { return m_uGophid; }
  Result GetResult() const { return m_Result; }
  const DataVector& GetAnswers() const { return m_Answers; }

 private:
  uint32_t m_uGophid;
  Result m_Result;
  DataVector m_Answers;
};

class Gopher : public TypedHandle<GopherImpl, kClassId_Gopher> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Gopher() = default;

  // kResult_Failure for an empty handle.
  Result GetResult() const;
  // Still waiting: kResult_Pending or kResult_Running (false when empty).
  bool IsPending() const;
  uint32_t GetLength() const;
  // Answer object i (i below GetLength, reported otherwise: an empty handle).
  Object GetAnswer(uint32_t uIndex) const;
};

}  // namespace QebPlatform
