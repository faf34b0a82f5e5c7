/*
 * Drives QebFatalError down both of its paths and checks the update gate. Recording functions take
 * the places of the error handler and the debug sink, and the first test undoes both settings at
 * its end. Cases that end the process or close the gate for good run in a child through
 * EXPECT_EXIT.
 */
#include "qeb/xbase/QebFatalError.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/XLog.h"

namespace {

std::vector<std::string> g_Errors;
void RecordError(const QebFatalErrorInfo* pInfo) {
  g_Errors.push_back(std::string(pInfo->pszMessage) + "/" + std::to_string(pInfo->uCode));
}
std::string g_strDebug;
void RecordDebug(uint32_t, const char* pszText) { g_strDebug += pszText; }

}  // namespace

TEST(QebFatalErrorTest, AHandlerGetsTheErrorOnce) {
  g_Errors.clear();
  g_strDebug.clear();
  QebSetDebugPrintfSink(&RecordDebug);
  QebFatalErrorHandler pfnOld = QebSetFatalErrorHandler(&RecordError);
  QebFatalError("Class 'XThing' not in mapping table", 0x2A);
  // With a handler installed the call returns to the test. The code 0x2A reaches the handler as 42
  // and the debug line as 0000002a.
  EXPECT_EQ(g_Errors, std::vector<std::string>{"Class 'XThing' not in mapping table/42"});
  EXPECT_EQ(g_strDebug, "FATAL ERROR: Class 'XThing' not in mapping table (0000002a)\n");
  QebSetFatalErrorHandler(pfnOld);
  QebSetDebugPrintfSink(nullptr);
}

TEST(QebFatalErrorTest, WithoutAHandlerTheProcessEndsWith999) {
  // An exit status keeps only its low 8 bits, so 999 is seen as 999 - 3 * 256 = 231.
  EXPECT_EXIT(
      {
        QebSetFatalErrorHandler(nullptr);
        QebFatalError("no way on", 0);
      },
      ::testing::ExitedWithCode(999 & 0xFF), "");
}

// Idle needs the gate closed and every entry left: after two entries, one leave and the close, one
// caller still holds it, so idle comes with the second leave.
TEST(QebFatalErrorTest, TheUpdateGate) {
  // Runs in a child: the gate, once closed, stays closed for the process.
  EXPECT_EXIT(
      {
        void* pToken = reinterpret_cast<void*>(1);
        bool bOk = QebUpdateGateEnter(&pToken) == S_OK && pToken == nullptr;
        void* pNested = nullptr;
        bOk = bOk && QebUpdateGateEnter(&pNested) == S_OK;
        QebUpdateGateLeave(pNested);
        bOk = bOk && !QebUpdateGateIsIdle();  // open: never idle
        QebUpdateGateClose();
        bOk = bOk && !QebUpdateGateIsIdle();  // one caller still inside
        void* pLate = reinterpret_cast<void*>(2);
        bOk = bOk && QebUpdateGateEnter(&pLate) == E_FAIL && pLate == reinterpret_cast<void*>(2);
        QebUpdateGateLeave(pToken);
        bOk = bOk && QebUpdateGateIsIdle();
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");

  // Entries from many threads balance out.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) {
        void* pToken = nullptr;
        if (SUCCEEDED(QebUpdateGateEnter(&pToken))) QebUpdateGateLeave(pToken);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(QebUpdateGateIsIdle());  // still open here
}
