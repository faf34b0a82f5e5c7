// The text of a front-end scene a program test writes into its scratch
// data: one item of it, and the flow's main menu replaced by the scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

// One item: its general block (one colour for all four corners; a child's
// rectangle from its parent's place, as it inherits the position and the
// colour), flags and further blocks.
inline std::string SceneItem(uint32_t uType, uint32_t uIndex, uint32_t uParent, const char* pszName, float fX,
                             float fY, float fW, float fH, const char* pszColour, bool bFocusable,
                             const std::string& strBlocks) {
  char sz[1024];
  std::snprintf(sz, sizeof(sz),
                R"("%u": {"general": {"m_id": %u, "m_ParentID": %u, "m_Name": "%s", "m_Layer": 1,
      "m_Rect": {"x": %g, "y": %g, "w": %g, "h": %g}, "m_Scale": {"x": 1, "y": 1, "z": 1},
      "m_Colours": {"0": {%s}, "1": {%s}, "2": {%s}, "3": {%s}}},
      "flags": {"m_bActive": true, "m_bParentActive": true, "m_bFocusable": %s, "m_bClickable": true,
                "m_bInheritPos": true, "m_bInheritColour": true})",
                uIndex, (uType << 16) | uIndex, uParent, pszName, fX, fY, fW, fH, pszColour, pszColour,
                pszColour, pszColour, bFocusable ? "true" : "false");
  return std::string(sz) + strBlocks + "}";
}

// The flow's main menu becomes the scene given, written as
// UIData/menus/<pszFile>.
inline void ShowAsMainMenu(zarnstest::ScratchData& data, const char* pszFile, const std::string& strScene) {
  std::string strFlow = data.Read("UIData/system/system.flw");
  const std::string strHome = "\"m_MenuFilename\": \"PQX_Home.scn\"";
  const size_t uAt = strFlow.find(strHome);
  ASSERT_NE(uAt, std::string::npos) << strFlow;
  strFlow.replace(uAt, strHome.size(), std::string("\"m_MenuFilename\": \"") + pszFile + "\"");
  data.Write("UIData/system/system.flw", strFlow);
  data.Write(std::string("UIData/menus/") + pszFile, strScene);
}

}  // namespace shelltest
