/*
 * Checks which missing files count as critical and what reporting one does: a critical name is
 * logged and becomes the app's pending fatal message, while an optional name leaves both
 * untouched. The name rules are tested on a handler without an app. Reporting is tested on a live
 * GameApp whose log goes through a global sink into a local vector, first from one thread and then
 * from two at once.
 */
#include "game/app/FileEventHandler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/app/GameApp.h"

namespace {

// The rows pin the edges of the matching: ".tco" counts even in the middle of a path, yet ".TCO"
// does not, and "Giblets" is optional only as a folder, not as the start of a file name.
TEST(FileEventHandlerTest, OptionalNamesAreNotCritical) {
  FileEventHandler handler(nullptr);
  struct Case {
    const char* pszName;
    bool bCritical;
  };
  const Case kCases[] = {
      {"ROOT:/userlandscapes/a", false},
      {"onlineusercontent:/x/y.txt", false},
      {"x.wad", false},
      {"a/b.tco/c", false},
      {"ROOT:/ENG.TXT", false},
      {"COMMON:/profiledb", false},
      {"x.WAD", true},
      {"y.TCO", true},
      {"root:/eng.txtx", true},
      {"root:/UserLandscape", true},
      {"scripts:/Scripts/Scheme.txt", true},
      {"scripts:/Scripts/Giblets/Giblets.txt", false},
      {"scripts:/Scripts/GibletsExtra.txt", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(handler.IsCriticalFile(c.pszName), c.bCritical) << c.pszName;
}

// The sink has no context parameter, so its target is a global; while it is null, lines are
// dropped.
std::vector<std::string>* g_pFileEventHandlerTestLines = nullptr;
std::mutex g_FileEventHandlerTestLock;
void FileEventHandlerTestSink(int32_t, const char*, const char* pszText) {
  std::lock_guard<std::mutex> guard(g_FileEventHandlerTestLock);
  if (g_pFileEventHandlerTestLines) g_pFileEventHandlerTestLines->push_back(pszText);
}

TEST(FileEventHandlerTest, ACriticalMissingFileIsLoggedAndBecomesThePendingMessage) {
  std::vector<std::string> lines;
  g_pFileEventHandlerTestLines = &lines;
  GameApp::SetLogSink(&FileEventHandlerTestSink);
  {
    GameApp app;
    FileEventHandler* pHandler = new FileEventHandler(&app);
    pHandler->AddRef();
    pHandler->OnFileNotFound("x.wad");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(app.GetFatalErrorText().IsEmpty());
    pHandler->OnFileNotFound("x.WAD");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Missing file: x.WAD");
    EXPECT_STREQ(app.GetFatalErrorText().c_str(),
                 "Missing or Corrupt file 'x.WAD'. Please validate and re-download from steam!");
    // A second one replaces the message; a name with % is text, not format.
    pHandler->OnFileNotFound("root:/eng.txtx%s");
    EXPECT_STREQ(app.GetFatalErrorText().c_str(),
                 "Missing or Corrupt file 'root:/eng.txtx%s'. Please validate and re-download from steam!");
    EXPECT_FALSE(pHandler->OnFileError("ROOT:/eng.txt"));
    EXPECT_TRUE(pHandler->OnFileError("a.txt"));

    // Reports from two threads leave one whole message.
    const std::string strA(200, 'a'), strB(200, 'b');
    std::thread t1([&] {
      for (int i = 0; i < 200; ++i) pHandler->OnFileNotFound(strA.c_str());
    });
    std::thread t2([&] {
      for (int i = 0; i < 200; ++i) pHandler->OnFileNotFound(strB.c_str());
    });
    t1.join();
    t2.join();
    const std::string strText = app.GetFatalErrorText().c_str();
    EXPECT_TRUE(strText.find(strA) != std::string::npos || strText.find(strB) != std::string::npos) << strText;
    // Both names are 200 characters long, so the length is the same whichever report came last. A
    // mixed text of that length would fail the search above.
    EXPECT_EQ(strText.size(), std::string("Missing or Corrupt file ''. Please validate and re-download from steam!")
                                      .size() + 200u);
    // Detached while the app is still alive, before the test gives up its own reference.
    pHandler->Detach();
    pHandler->Release();
  }
  GameApp::SetLogSink(nullptr);
  // Cleared before the vector goes out of scope, or the global would dangle.
  g_pFileEventHandlerTestLines = nullptr;
}

}  // namespace
