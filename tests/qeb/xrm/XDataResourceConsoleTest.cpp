// The data resource commands of the developer console: setting and reading
// resources, saving and loading banks by plain file names only.
#include "qeb/xrm/XDataResourceConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "XDataResourceTestSupport.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "tests/qeb/stream/StreamTestSupport.h"

using drmtest::Make;
using drmtest::Name;

// A name passes on its characters and on where its dots stand: "speed.bank" and "Bank_2-b" are
// plain, while a leading dot, two dots in a row, a slash, backslash, colon, space or non-ASCII
// byte each make it refused, as does an empty name.
TEST(XDataResourceConsoleTest, OnlyPlainFileNamesNameBanks) {
  struct Case {
    const char* pszName;
    bool bPlain;
  };
  for (const Case& c : {Case{"speed.bank", true}, Case{"Bank_2-b", true}, Case{"", false}, Case{"..", false},
                        Case{"../up.bank", false}, Case{"a/b", false}, Case{"/etc/passwd", false},
                        Case{"a\\b", false}, Case{"data:/x", false}, Case{".hidden", false}, Case{"a..b", false},
                        Case{"with space", false}, Case{"caf\xC3\xA9", false}})
    EXPECT_EQ(XDataResourceConsole::IsPlainFileName(c.pszName), c.bPlain) << c.pszName;
  // Each character here is acceptable by itself, so only the length of 65 can cause the refusal.
  EXPECT_FALSE(XDataResourceConsole::IsPlainFileName(std::string(65, 'a')));
}

TEST(XDataResourceConsoleTest, CommandsSetReadSaveAndLoad) {
  streamtest::TempDir dir("drm_console");
  // The trailing slash matters because the console puts the prefix before the bank name, and the
  // saved file is looked for inside this directory below.
  const std::string prefix = dir.Path() + "/";
  QebPtr<XDataResourceManager> p = Make();
  XDataResourceConsole console(p.Get(), prefix.c_str());
  struct Case {
    const char* pszCommand;
    const char* pszAnswer;
  };
  // The rows share one console and depend on their order: the second set answers 1 because the
  // first already stored 42, and Title refuses an int because it already holds a string. Reading
  // Title afterwards shows that the refused set left the text alone, with its inner double space
  // kept and the spaces before it dropped.
  const Case kCases[] = {
      {"drm set int Speed 42", "drm: set int Speed: 0x00000000"},
      {"drm set int Speed 42", "drm: set int Speed: 0x00000001"},  // unchanged
      {"drm set string Title  a text with  spaces", "drm: set string Title: 0x00000000"},
      {"drm set float Gravity -9.5", "drm: set float Gravity: 0x00000000"},
      {"drm set int Title 3", "drm: set int Title: refused 0x80004005"},  // another kind
      {"drm get Speed", "drm: Speed (Int32) = 42"},
      {"drm get Title", "drm: Title (String) = \"a text with  spaces\""},
      {"drm get Gravity", "drm: Gravity (Float32) = -9.5"},
      {"drm get Missing", "drm: no resource Missing"},
      {"drm save 0 all.bank", "drm: saved section 0 to all.bank: 0x00000000"},
      {"drm save 0 ../all.bank", "drm: refused: '../all.bank' is not a plain file name"},
      {"drm load /etc/passwd", "drm: refused: '/etc/passwd' is not a plain file name"},
      {"drm load missing.bank", "drm: loaded missing.bank: error level 2, "},
  };
  for (const Case& c : kCases) {
    const std::string strAnswer = console.Execute(c.pszCommand);
    // Only the start of the answer is compared, which lets the missing.bank row leave the code
    // after "error level 2, " open.
    EXPECT_EQ(strAnswer.substr(0, std::strlen(c.pszAnswer)), c.pszAnswer) << c.pszCommand;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.Path("all.bank")));
  // The refused save must not have written one level above the directory either.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("../all.bank")));
  // Anything else answers the usage and changes nothing.
  for (const char* pszBad : {"", "drm", "ls", "drm set", "drm set int Speed", "drm set int Speed x",
                             "drm set int Speed 99999999999", "drm set int Speed 1 2", "drm save 256 a.bank",
                             "drm save -1 a.bank", "drm save x a.bank", "drm get", "drm frobnicate"})
    EXPECT_EQ(console.Execute(pszBad).rfind("drm: commands:", 0), 0u) << pszBad;
  // Reading through the manager, not the console, shows that the bad commands left Speed at 42;
  // 99999999999 does not fit in an int32_t, whose maximum is 2147483647.
  Name speed("Speed");
  int32_t iv = 0;
  ASSERT_EQ(p->GetInt(speed.Ref(), &iv), 0);
  EXPECT_EQ(iv, 42);

  // A new manager loads the bank back.
  QebPtr<XDataResourceManager> q = Make();
  // The same prefix makes all.bank resolve to the file saved above, and no set command runs on
  // this console, so the values must come from the load.
  XDataResourceConsole other(q.Get(), prefix.c_str());
  EXPECT_EQ(other.Execute("drm load all.bank"), "drm: loaded all.bank: error level 0, 0x00000000");
  EXPECT_EQ(other.Execute("drm get Title"), "drm: Title (String) = \"a text with  spaces\"");
  EXPECT_EQ(other.Execute("drm get Speed"), "drm: Speed (Int32) = 42");
}
