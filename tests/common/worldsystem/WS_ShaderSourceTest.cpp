// The checks of a program text's bytes: what a damaged file looks like
// (control bytes, no version line, braces that do not close, no main) is
// refused with its reason before any driver sees it; real texts pass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "tests/support/SourceData.h"

namespace {

TEST(WSShaderSourceTest, DamagedTextsAreRefusedWithTheirReasonAndTheDatasProgramsPass) {
  const std::string strGood = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  struct Row {
    std::string strText;
    const char* pszWhy;
  };
  const Row kRows[] = {
      {"", "it is empty"},
      {std::string("#version 330 core\nvoid main() {\0}\n", 34), "it is not a program text (a control byte at byte 31)"},
      {"\x7f" + strGood, "it is not a program text (a control byte at byte 0)"},
      {"void main() {}\n", "it does not start with a #version line"},
      {strGood.substr(0, strGood.size() - 4), "its braces do not close (the file may be cut short)"},
      {"#version 330 core\n}{\n", "a closing brace has no opening one"},
      {"#version 330 core\nvoid other() {}\n", "it has no main function"},
      {"\r\n\t" + strGood, ""},
      {strGood, ""},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.strText);
    EXPECT_EQ(WS_ShaderProgram::CheckSource(row.strText), row.pszWhy);
  }
  for (const char* pszFile : {"WSWaterF.frag", "WSWaterV.vert", "WSCollisionF.frag", "WSDamageV.vert"}) {
    std::ifstream file(test_support::SourceDataFolder() + "/Shaders/System/" + pszFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << pszFile;
    EXPECT_EQ(WS_ShaderProgram::CheckSource(bytes.str()), "") << pszFile;
  }
}

}  // namespace
