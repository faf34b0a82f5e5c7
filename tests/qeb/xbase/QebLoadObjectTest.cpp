/*
 * Loads objects through a small test reader, from a file and from memory. The fixture installs
 * ReadTinyGraph, writes an 11-byte file and captures debug text; QebLoadObject opens the file,
 * wraps it in a buffer when the configuration says so and hands the stream to the reader, whose
 * result comes back in the caller's pointer. What the reader saw is left in globals, because the
 * reader and progress callbacks are plain functions without a context argument. TearDown undoes
 * the shared settings for the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qeb/stream/XBufferedStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XLog.h"

namespace {

bool g_bSawBufferedStream = false;
int g_iProgressCalls = 0;

// A reader of a tiny format: "QEB0" and the payload, read into a circular
// buffer object.
HRESULT ReadTinyGraph(IXSequentialStream* pStream, IXUnknown** ppOut, QebLoadProgressCallback pfnProgress) {
  g_bSawBufferedStream = dynamic_cast<XBufferedStream*>(pStream) != nullptr;
  if (pfnProgress != nullptr) pfnProgress();
  char szTag[4];
  uint32_t uRead = 0;
  // Read may succeed with fewer bytes than asked for, so the count is checked before the tag is
  // built from all four.
  if (FAILED(pStream->Read(szTag, 4, &uRead)) || uRead != 4 || std::string(szTag, 4) != "QEB0") return E_FAIL;
  char szPayload[64];
  pStream->Read(szPayload, sizeof(szPayload), &uRead);
  IXUnknown* pObject = XCircularBuffer::c_class.CreateInstance();
  IXDataBuffer* pBuffer = nullptr;
  pObject->QueryInterface(IID_IXDataBuffer, reinterpret_cast<void**>(&pBuffer));
  // uRead now holds the payload length from the second Read, 7 for "QEB0payload".
  pBuffer->Write(szPayload, uRead, nullptr);
  *ppOut = pBuffer;
  return S_OK;
}

// The downcast relies on ReadTinyGraph having stored an IXDataBuffer pointer; an object of another
// kind must not be passed.
std::string Payload(IXUnknown* pObject) {
  IXDataBuffer* pBuffer = static_cast<IXDataBuffer*>(pObject);
  char sz[64];
  uint32_t uRead = 0;
  pBuffer->Read(sz, sizeof(sz), &uRead, false);
  return std::string(sz, uRead);
}

std::string g_strLoadDebug;

class QebLoadObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pfnOld = QebSetObjectGraphReader(&ReadTinyGraph);
    std::FILE* pFile = std::fopen(kFileName, "wb");
    ASSERT_NE(pFile, nullptr);
    std::fputs("QEB0payload", pFile);
    std::fclose(pFile);
    g_strLoadDebug.clear();
    QebSetDebugPrintfSink([](uint32_t, const char* pszText) { g_strLoadDebug += pszText; });
  }
  void TearDown() override {
    QebSetObjectGraphReader(m_pfnOld);
    QebSetDebugPrintfSink(nullptr);
    std::remove(kFileName);
    QebReleaseDefaultFileSystem();
  }
  static constexpr const char* kFileName = "QebLoadObjectTest.bin";
  QebObjectGraphReader m_pfnOld = nullptr;
};

}  // namespace

TEST_F(QebLoadObjectTest, ReadsAGraphFromAFileThroughABuffer) {
  QebPtr<IXUnknown> pRoot;
  g_iProgressCalls = 0;
  ASSERT_EQ(QebLoadObject(kFileName, pRoot.GetAddressOf(), [] { ++g_iProgressCalls; }), S_OK);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(Payload(pRoot), "payload");
  EXPECT_TRUE(g_bSawBufferedStream);  // "QEB.FileBuffering" is 1
  EXPECT_EQ(g_iProgressCalls, 2);     // once after opening, once by the reader

  static const QebConfigEntry kNoBuffering[] = {{"QEB.FileBuffering", "0"}, {nullptr, nullptr}};
  // The table is swapped only for this load and put back below, so that later loads are buffered
  // again.
  const QebConfigEntry* pOld = QebConfigSetTable(kNoBuffering);
  QebPtr<IXUnknown> pAgain;
  EXPECT_EQ(QebLoadObject(kFileName, pAgain.GetAddressOf(), nullptr), S_OK);
  EXPECT_FALSE(g_bSawBufferedStream);
  QebConfigSetTable(pOld);
}

TEST_F(QebLoadObjectTest, FailuresAreReturnedAndReported) {
  QebPtr<IXUnknown> pRoot;
  EXPECT_LT(QebLoadObject("QebLoadObjectTest.missing", pRoot.GetAddressOf(), nullptr), 0);
  EXPECT_EQ(pRoot, nullptr);
  EXPECT_EQ(g_strLoadDebug, "QebLoadObject: failed to open file 'QebLoadObjectTest.missing'!\n");

  // Expected failures can be silenced.
  g_strLoadDebug.clear();
  QebQuietFileFailures(true);
  EXPECT_LT(QebLoadObject("QebLoadObjectTest.missing", pRoot.GetAddressOf(), nullptr), 0);
  QebQuietFileFailures(false);
  EXPECT_EQ(g_strLoadDebug, "");

  // Without a reader nothing can be read.
  QebSetObjectGraphReader(nullptr);
  // The file opens here, so the failure is reported for ReadObject and not for opening; TearDown
  // restores the reader.
  EXPECT_EQ(QebLoadObject(kFileName, pRoot.GetAddressOf(), nullptr), E_NOTIMPL);
  EXPECT_EQ(g_strLoadDebug, "QebLoadObject: ReadObject failed on file 'QebLoadObjectTest.bin'!\n");
}

TEST_F(QebLoadObjectTest, ReadsAGraphFromMemory) {
  const char kBytes[] = "QEB0in memory";
  QebPtr<IXUnknown> pRoot;
  // The size leaves out the terminating zero: 14 - 1 = 13 bytes, 4 of tag and 9 of payload.
  ASSERT_EQ(QebLoadObjectFromMemory(kBytes, sizeof(kBytes) - 1, pRoot.GetAddressOf()), S_OK);
  EXPECT_EQ(Payload(pRoot), "in memory");
  EXPECT_EQ(QebLoadObjectFromMemory("XXXX", 4, pRoot.GetAddressOf()), E_FAIL);
  EXPECT_EQ(QebLoadObjectFromMemory(kBytes, 4, nullptr), E_POINTER);
}
