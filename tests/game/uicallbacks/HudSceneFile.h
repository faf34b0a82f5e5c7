// A shipped scene of the data folder's menus read into a scene; the HUD's
// (PQX_HUD.scn) serves the tests and the benchmark of the HUD. The shipped
// data-binding database under the game's fields, for scenes bound to it.
#pragma once

#include <json/json.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DScene.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "tests/support/SourceData.h"

namespace uicbtest {

// False, with the reader's complaint in strErrors, when the file does not
// parse; else the scene's own answer.
inline bool LoadShippedScene(cVI2_2DScene& scene, const char* pszFile, std::string& strErrors) {
  std::ifstream in(test_support::SourceDataFolder() + "/UIData/menus/" + pszFile);
  std::stringstream text;
  text << in.rdbuf();
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::istringstream stream(text.str());
  if (!Json::parseFromStream(builder, stream, &root, &strErrors)) return false;
  return scene.LoadJSON(root["scene"]);
}

inline bool LoadShippedHud(cVI2_2DScene& scene, std::string& strErrors) {
  return LoadShippedScene(scene, "PQX_HUD.scn", strErrors);
}

// The game's fields (its registrar) over the shipped "nds.jsn".
inline bool LoadShippedFields(cNDS_System& fields) {
  std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/nds.jsn", std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return fields.Initialise({&NDS_MasterRegister}) &&
         fields.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn");
}

}  // namespace uicbtest
