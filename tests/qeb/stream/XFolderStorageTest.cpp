/*
 * Checks that a folder storage resolves names below its folder, for reading, writing and file
 * information, and refuses names that would lead out of it. Both tests work in temporary
 * directories and look at the files on disk afterwards. A name is judged by its spelling before
 * anything is opened.
 */
#include "qeb/stream/XFolderStorage.h"

#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebPtr.h"
#include "tests/qeb/stream/StreamTestSupport.h"

namespace {

using streamtest::TempDir;

TEST(XFolderStorageTest, NamesAreOpenedBelowTheFolderAndWritesLandThere) {
  TempDir dir("qeb_folder_storage");
  dir.Write("sub/in.txt", "abc");
  // With and without the final slash.
  for (const std::string& strFolder : {dir.Path(), dir.Path() + "/"}) {
    QebPtr<XFolderStorage> storage(new XFolderStorage(strFolder.c_str()));
    QebPtr<IXStream> in;
    ASSERT_EQ(storage->OpenStream("sub/in.txt", kOpen_Read, in.GetAddressOf()), S_OK) << strFolder;
    char buf[8] = {};
    uint32_t uGot = 0;
    EXPECT_EQ(in->Read(buf, sizeof(buf), &uGot), S_OK);
    EXPECT_EQ(std::string(buf, uGot), "abc");

    XFileInfo info{};
    // The stream that answers is optional; null asks for the information alone.
    EXPECT_EQ(storage->GetFileInfo("sub/in.txt", &info, nullptr), S_OK);
    EXPECT_EQ(info.uSize, 3u);

    QebPtr<IXStream> out;
    ASSERT_EQ(storage->OpenStream("out.bin", kOpen_Write, out.GetAddressOf()), S_OK);
    EXPECT_EQ(out->Write("xyz", 3, nullptr), S_OK);
    // Releasing the stream brings its data to disk before the file is read back.
    out = nullptr;
    EXPECT_EQ(dir.Read("out.bin"), "xyz");
  }
}

TEST(XFolderStorageTest, NamesThatWouldLeaveTheFolderAreRefused) {
  TempDir dir("qeb_folder_storage_escape");
  dir.Write("inside/secret.txt", "s");
  QebPtr<XFolderStorage> storage(new XFolderStorage(dir.Path("inside").c_str()));
  const std::string strAbsolute = dir.Path("inside/secret.txt");
  // Some of these lead back to a file inside the folder, such as "../inside/secret.txt" and the
  // absolute path, and are refused all the same.
  for (const char* pszName : {"", "../inside/secret.txt", "a/../../x", "..", "..\\x", "C:secret.txt",
                              strAbsolute.c_str(), "\\secret.txt"}) {
    QebPtr<IXStream> s;
    EXPECT_EQ(storage->OpenStream(pszName, kOpen_Write, s.GetAddressOf()), E_INVALIDARG) << pszName;
    EXPECT_FALSE(s);
    XFileInfo info{};
    EXPECT_EQ(storage->GetFileInfo(pszName, &info, nullptr), E_INVALIDARG) << pszName;
  }
  EXPECT_EQ(storage->OpenStream(nullptr, kOpen_Read, nullptr), E_POINTER);
  // A name that only starts with two dots is an ordinary name.
  QebPtr<IXStream> s;
  EXPECT_EQ(storage->OpenStream("..name", kOpen_Write, s.GetAddressOf()), S_OK);
  // Opening for writing would have emptied the file, so its content shows that no refused name
  // reached it.
  EXPECT_EQ(dir.Read("inside/secret.txt"), "s");
}

}  // namespace
