// Shared helpers of the data-tree tests: a fixture that starts and stops
// the data system (and so the error spool) around each test, and access to
// the spool's messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/XString.h"

namespace datumtest {

inline std::vector<std::string> SpoolMessages() {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < QebScript::Spool::GetCount(); ++i) out.emplace_back(QebScript::Spool::Get(i).c_str());
  return out;
}

inline std::string LastSpoolMessage() {
  const uint32_t n = QebScript::Spool::GetCount();
  return n ? std::string(QebScript::Spool::Get(n - 1).c_str()) : std::string();
}

class DatumFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    m_nBlocksAtStart = QebScript::g_DatumLock;
    m_nSpoolAtStart = QebScript::Spool::GetCount();
  }
  void TearDown() override {
    // Every node made by the test has gone back to the pool.
    EXPECT_EQ(QebScript::g_DatumLock, m_nBlocksAtStart);
    QebScript::Datum::ShutdownSystem();
  }
  // Messages reported since the test started.
  std::vector<std::string> NewMessages() const {
    std::vector<std::string> all = SpoolMessages();
    return std::vector<std::string>(all.begin() + m_nSpoolAtStart, all.end());
  }
  static QebPtr<QebScript::Datum> ParseText(const std::string& text, const char* name = "test.txt") {
    return QebScript::Datum::Parse(name, text.data(), text.data() + text.size());
  }

  int32_t m_nBlocksAtStart = 0;
  uint32_t m_nSpoolAtStart = 0;
};

}  // namespace datumtest
