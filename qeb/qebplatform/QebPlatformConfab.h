// The handle of the platform's peer-to-peer match object (the confab), as
// far as the game polls it: the match object's result code.
//
// A confab handle is empty until the network layer opens a match; copies
// share the one match object, so a state change made through one copy is
// seen through every other.
#pragma once

#include <memory>

#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class Confab {
 public:
  Confab() = default;  // an empty handle
  // A handle of a new match object in this state.
  static Confab Open(Result eResult);

  bool IsValid() const { return m_pRecord != nullptr; }
  // The match object's result; kResult_Failure for an empty handle.
  Result GetResult() const;
  // Still starting or running (an empty handle is not active).
  bool IsActive() const;
  // Changes the state of the shared match object; nothing for an empty handle.
  void SetResult(Result eResult);
  // Drops this handle's reference.
  void Release() { m_pRecord.reset(); }

 private:
  struct Record {
    Result eResult;
  };
  std::shared_ptr<Record> m_pRecord;
};

}  // namespace QebPlatform
