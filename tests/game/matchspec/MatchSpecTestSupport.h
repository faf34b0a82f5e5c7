// Shared set-up of the MatchSpec tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/MatchSpecSetup.h"

namespace matchspec_test {

// Records the developer failures of the MatchSpec while alive.
class FailureCapture {
 public:
  FailureCapture() : m_pfnOld(MatchSpecDebug::SetFailureHook(&Hook)) {
    Messages().clear();
  }
  ~FailureCapture() { MatchSpecDebug::SetFailureHook(m_pfnOld); }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> s;
    return s;
  }
  size_t Count() const { return Messages().size(); }

 private:
  static void Hook(const char* pszMessage) { Messages().push_back(pszMessage); }
  MatchSpecDebug::FailureHook m_pfnOld;
};

// The whole mark map.
std::vector<uint8_t> AllMarks();

// The data folder of the source tree.
std::string DataFolder();

}  // namespace matchspec_test
