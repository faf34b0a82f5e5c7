// One environment variable set for a scope: the constructor sets it (no
// value: removes it), the destructor puts back the value it had, or removes
// it when it had none. A test that stops part way (a failed assertion
// returns early) leaves the environment as it found it for the next test.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace test_support {

class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string strName, const std::optional<std::string>& value) : m_strName(std::move(strName)) {
    if (const char* pszOld = std::getenv(m_strName.c_str())) m_Old = pszOld;
    Set(value);
  }
  ~ScopedEnvironment() { Set(m_Old); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Another value inside the scope; the one from before the scope still
  // comes back at its end.
  void Set(const std::optional<std::string>& value) const {
    if (value) {
      setenv(m_strName.c_str(), value->c_str(), 1);
    } else {
      unsetenv(m_strName.c_str());
    }
  }

 private:
  std::string m_strName;
  std::optional<std::string> m_Old;
};

}  // namespace test_support
