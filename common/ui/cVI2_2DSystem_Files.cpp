// The 2-D system's scene and library files.
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Report.h"

namespace cVI2_2DSystemFilesDetail {
// The titles are only written on save; the loads here never compare them. What tells a scene from
// a library is the FileKind that the calling method passes on.
constexpr const char* kSceneTitle = "ZEZuzodo Scene";
constexpr const char* kLibraryTitle = "ZEZuzodo Library";
// The messages of each kind of file; a library is the whole document.
const cVI2_2DSystem::FileKind kSceneFile = {"UISystem --> Bad filename for loading a scene",
                                            "UISystem --> Bad filename for loading a scene [%s]", nullptr,
                                            "UISystem --> Scenefile is too new for this Editor [%s]", false};
// Unlike a scene load, a library load with no target scene also warns, because its pszNoScene is
// set.
const cVI2_2DSystem::FileKind kLibraryFile = {"UISystem --> Bad filename for loading a Library",
                                              "UISystem --> Bad filename for loading a Library [%s]",
                                              "UISystem --> No Library to Load",
                                              "UISystem --> Scenefile (Library) is too new for this Editor [%s]", true};

// The text is bounded by uSize and not by a terminating zero, so a raw file buffer can be passed
// as it is.
bool Parse(const char* pText, uint32_t uSize, Json::Value& document) {
  return cVI2_JsonRead::Parse(pText, pText + uSize, document);
}

// "system"."version" read as a number; 0 when missing or not a number.
double Version(const Json::Value& document) {
  // JsonCpp's operator[] with a key throws on a value such as an array or a number, and this runs
  // outside the try block of LoadInto, so the kind is checked before each lookup.
  if (!document.isObject()) return 0.0;
  const Json::Value& system = document["system"];
  if (!system.isObject()) return 0.0;
  const Json::Value& version = system["version"];
  // A version held as text, such as "2", is not numeric: it counts as 0 and passes the "above 1"
  // checks.
  return version.isNumeric() ? version.asDouble() : 0.0;
}

bool WriteDocument(const char* pszFileName, const Json::Value& document) {
  const std::string strText = Json::StyledWriter().write(document);
  cVUZ_File file;
  if (!file.Open(pszFileName, 3)) {
    VUZ_Warning("Problem Saving 2D Scene file[%s] to save --> Cannot Open File to write!", pszFileName);
    return false;
  }
  // The result is kept until after Close, so the file is closed whether or not the write
  // succeeded.
  const bool bWritten = file.Write(strText.data(), static_cast<uint32_t>(strText.size()));
  file.Close();
  return bWritten;
}

// The scene's own load, with a file whose values have the wrong JSON kinds
// failing whole instead of ending the program.
bool LoadInto(cVI2_2DScene* pScene, const Json::Value& block, const char* pszFileName) {
  // JsonCpp reports a value of the wrong kind by throwing. Only its own exceptions are turned into
  // a warning; a plain false from LoadJSON goes to the caller with no message added here.
  try {
    return pScene->LoadJSON(block);
  } catch (const Json::Exception& e) {
    VUZ_Warning("UISystem --> Problem Parsing UI Scene JSON File [%s] (%s)", pszFileName, e.what());
    // The throw can come when part of the file has already been read, so the scene is initialised
    // again with the first layer entry (entries count from 1). What the scene held before the load
    // is not brought back.
    pScene->Initialise(cVI2_2DSystem::GetInstance()->GetLayer(1));
    return false;
  }
}
}  // namespace cVI2_2DSystemFilesDetail

using cVI2_2DSystemFilesDetail::kLibraryTitle;
using cVI2_2DSystemFilesDetail::kSceneTitle;
using cVI2_2DSystemFilesDetail::LoadInto;
using cVI2_2DSystemFilesDetail::Version;
using cVI2_2DSystemFilesDetail::WriteDocument;

bool cVI2_2DSystem::SaveScene(const char* pszFileName, cVI2_2DScene* pScene) {
  if (!pszFileName || !pszFileName[0]) {
    VUZ_Warning("UISystem --> Bad filename for saving a scene");
    return false;
  }
  if (!pScene) pScene = m_pCurrentScene;
  if (!pScene) {
    VUZ_Warning("UISystem --> No Scene to Save");
    return false;
  }
  // The name is set before SaveJSON so that the scene is written out under its new name. It stays
  // set even when the file cannot be written.
  pScene->SetFileName(pszFileName);
  Json::Value document(Json::objectValue);
  // The non-const operator[] creates the "scene" member, and SaveJSON fills it in place.
  pScene->SaveJSON(document["scene"]);
  document["system"]["title"] = kSceneTitle;
  document["system"]["version"] = 1.0;
  document["system"]["filename"] = pszFileName;
  return WriteDocument(pszFileName, document);
}

bool cVI2_2DSystem::LoadScene(const char* pszFileName, cVI2_2DScene* pScene) {
  return LoadFileOfKind(pszFileName, pScene, cVI2_2DSystemFilesDetail::kSceneFile);
}

bool cVI2_2DSystem::LoadSceneFromText(const char* pText, uint32_t uSize, const char* pszFileName,
                                      cVI2_2DScene* pScene) {
  return LoadTextOfKind(pText, uSize, pszFileName, pScene, cVI2_2DSystemFilesDetail::kSceneFile);
}

bool cVI2_2DSystem::LoadFileOfKind(const char* pszFileName, cVI2_2DScene* pScene, const FileKind& kind) {
  if (!pszFileName || !pszFileName[0]) {
    VUZ_Warning("%s", kind.pszBadName);
    return false;
  }
  uint32_t uSize = 0;
  // The buffer is freed when this method returns, so nothing in the load may keep a pointer into
  // the text.
  std::unique_ptr<uint8_t[]> pData(cVUZ_File::LoadFile(pszFileName, uSize));
  if (!pData) {
    // The unreadable and too-new messages are used as format strings and must hold exactly one
    // "%s"; the other two are printed as plain text.
    VUZ_Warning(kind.pszUnreadable, pszFileName);
    return false;
  }
  return LoadTextOfKind(reinterpret_cast<const char*>(pData.get()), uSize, pszFileName, pScene, kind);
}

// Scene, parse and version are checked in turn before anything is loaded, so a failure in any of
// them leaves the scene as it was. Only a failure inside LoadInto can change it.
bool cVI2_2DSystem::LoadTextOfKind(const char* pText, uint32_t uSize, const char* pszFileName, cVI2_2DScene* pScene,
                                   const FileKind& kind) {
  if (!pScene) pScene = m_pCurrentScene;
  if (!pScene) {
    if (kind.pszNoScene) VUZ_Warning("%s", kind.pszNoScene);
    return false;
  }
  Json::Value document;
  if (!pText || !cVI2_2DSystemFilesDetail::Parse(pText, uSize, document)) {
    VUZ_Warning("UISystem --> Problem Parsing UI Scene JSON File [%s]", pszFileName);
    return false;
  }
  // The version 1.0 that the saves write passes, as does a missing one (0); 1.5 is refused.
  if (cVI2_2DSystemFilesDetail::Version(document) > 1.0) {
    VUZ_Warning(kind.pszTooNew, pszFileName);
    return false;
  }
  if (kind.bWholeDocument) return cVI2_2DSystemFilesDetail::LoadInto(pScene, document, pszFileName);
  // A document that is not an object, or that has no "scene", hands a null value to the scene's
  // own load instead of failing here.
  const Json::Value& block = document.isObject() ? document["scene"] : Json::Value::nullSingleton();
  return cVI2_2DSystemFilesDetail::LoadInto(pScene, block, pszFileName);
}

bool cVI2_2DSystem::LoadSceneFromJson(const Json::Value& document, cVI2_2DScene* pScene) {
  if (!pScene) pScene = m_pCurrentScene;
  if (!pScene) return false;
  const Json::Value& system = document.isObject() ? document["system"] : Json::Value::nullSingleton();
  const Json::Value& name = system.isObject() ? system["filename"] : Json::Value::nullSingleton();
  // The name serves the messages only. It points into the document, which therefore has to outlive
  // its use.
  const char* pszName = name.isString() ? name.asCString() : "";
  if (Version(document) > 1.0) {
    VUZ_Warning("UISystem --> Scenefile is too new for this Editor [%s]", pszName);
    return false;
  }
  const Json::Value& block = document.isObject() ? document["scene"] : Json::Value::nullSingleton();
  return LoadInto(pScene, block, pszName);
}

// Answers with the first problem found, in a fixed order: document, version, scene, then the
// scene's members. It loads nothing and changes no scene.
std::string cVI2_2DSystem::DescribeUnusableSceneDocument(const Json::Value& document) {
  using cVI2_JsonRead::KindName;
  using cVI2_JsonRead::Member;
  if (!document.isObject()) return cVI2_JsonRead::kNotAnObject;
  if (const double dVersion = Version(document); dVersion > 1.0) {
    // "%g" drops trailing zeros: 2.0 is reported as "2" and 1.5 as "1.5".
    char szVersion[32];
    std::snprintf(szVersion, sizeof(szVersion), "%g", dVersion);
    return std::string("it is too new: its \"system\" \"version\" is ") + szVersion + ", above 1";
  }
  const Json::Value& scene = Member(document, "scene");
  if (scene.isNull()) return "it holds no scene (no \"scene\" object)";
  if (!scene.isObject()) return std::string("its \"scene\" is ") + KindName(scene) + ", not an object";
  // A member the scene must have, and one it may leave out.
  const auto Wrong = [&](const char* pszKey, bool bRequired, bool (Json::Value::*pfnIs)() const,
                         const char* pszKind) -> std::string {
    const Json::Value& value = Member(scene, pszKey);
    // A member that is null counts as missing: a problem for a required one, accepted for an
    // optional one.
    if (value.isNull())
      return bRequired ? std::string("its scene has no \"") + pszKey + "\" (" + pszKind + ")" : std::string();
    if ((value.*pfnIs)()) return std::string();
    return std::string("its scene's \"") + pszKey + "\" is " + KindName(value) + ", not " + pszKind;
  };
  // All five checks run before the loop starts, and the first non-empty text in list order wins: a
  // scene lacking both "loopMax" and "list" is reported for "loopMax" alone. A "loopMax" of -1 or
  // 2.5 fails isUInt.
  for (const std::string& strWhy :
       {Wrong("loopMax", true, &Json::Value::isUInt, "a whole number from 0"),
        Wrong("list", true, &Json::Value::isObject, "an object of items"),
        Wrong("m_filename", false, &Json::Value::isString, "a text"),
        Wrong("BM_loopMax", false, &Json::Value::isUInt, "a whole number from 0"),
        Wrong("bookmarks", false, &Json::Value::isObject, "an object")})
    if (!strWhy.empty()) return strWhy;
  return std::string();
}

bool cVI2_2DSystem::SaveLibrary(const char* pszFileName, cVI2_2DP* pItem) {
  if (!pszFileName || !pszFileName[0]) {
    VUZ_Warning("UISystem --> Bad filename for saving a scene");
    return false;
  }
  if (!pItem) return false;
  Json::Value document(Json::objectValue);
  // Stored one above the node count: a count of 4 is saved as 5.
  document["loopMax"] = static_cast<uint32_t>(pItem->CountNodes() + 1);
  int32_t iCounter = 0;
  // The tree goes into the top level of the document, beside "loopMax" and "system", with no
  // "scene" member around it. This is why the library kind loads the whole document.
  pItem->SaveTree(document, iCounter);
  document["system"]["title"] = kLibraryTitle;
  document["system"]["version"] = 1.0;
  document["system"]["filename"] = pszFileName;
  return WriteDocument(pszFileName, document);
}

bool cVI2_2DSystem::LoadLibrary(const char* pszFileName, cVI2_2DScene* pScene) {
  return LoadFileOfKind(pszFileName, pScene, cVI2_2DSystemFilesDetail::kLibraryFile);
}

bool cVI2_2DSystem::LoadLibraryFromText(const char* pText, uint32_t uSize, const char* pszFileName,
                                        cVI2_2DScene* pScene) {
  return LoadTextOfKind(pText, uSize, pszFileName, pScene, cVI2_2DSystemFilesDetail::kLibraryFile);
}
