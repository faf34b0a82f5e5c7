#include "tools/bundles/BootBundles.h"

#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XFlattenAction.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xsaux/XCompressImagesAction.h"
#include "qeb/xsaux/XConvertToPaperAnimAction.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XGeoquantAction.h"
#include "qeb/xsaux/XInterleaveGeometryAction.h"
#include "qeb/xsaux/XReplacePsShaderAction.h"
#include "qeb/xsaux/XRtgLoader.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "qeb/xspx/XParticleSheet.h"
#include "tools/bundles/BundleVisibility.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentMeshes.h"
#include "tools/content/ContentTextures.h"
#include "tools/icons/UiArt.h"

namespace BootBundles {

namespace {

LogSink& BootBundlesLogSink() {
  static LogSink s_Sink;
  return s_Sink;
}

void BootBundlesLog(const std::string& strLine) {
  if (BootBundlesLogSink()) BootBundlesLogSink()(strLine);
}

struct BootBundlesLine {
  int32_t iNumber = 0;
  std::vector<std::string> words;
};

// The entries of a manifest: comments and blank lines dropped, words split.
std::vector<BootBundlesLine> BootBundlesLines(const std::string& strText) {
  std::vector<BootBundlesLine> lines;
  std::istringstream in(strText);
  std::string strLine;
  int32_t iNumber = 0;
  while (std::getline(in, strLine)) {
    ++iNumber;
    const size_t uHash = strLine.find('#');
    if (uHash != std::string::npos) strLine.erase(uHash);
    std::istringstream words(strLine);
    BootBundlesLine line{iNumber, {}};
    for (std::string strWord; words >> strWord;) line.words.push_back(strWord);
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

enum class BootBundlesKind { kNone, kStrings, kBundle, kLibrary, kParticleShaders, kShaderLibrary };

BootBundlesKind BootBundlesKindOf(const std::string& strWord) {
  if (strWord == "bundle" || strWord == "scene" || strWord == "callback" || strWord == "customdata")
    return BootBundlesKind::kStrings;
  if (strWord == "custom" || strWord == "instance" || strWord == "null" || strWord == "mesh" ||
      strWord == "clip" || strWord == "locator" || strWord == "spriteset" || strWord == "rtg" ||
      strWord == "paper" || strWord == "bitmap" || strWord == "model" || strWord == "families")
    return BootBundlesKind::kBundle;
  if (strWord == "vertex" || strWord == "fragment") return BootBundlesKind::kLibrary;
  if (strWord == "particleshader") return BootBundlesKind::kParticleShaders;
  if (strWord == "shader") return BootBundlesKind::kShaderLibrary;
  return BootBundlesKind::kNone;
}

// What an rtg entry's options work on: the mesh's graph as the RTG reader
// built it, in the order the options are written.
struct BootBundlesRtgTarget {
  std::string strMesh;
  XContainer* pGraph = nullptr;
  const SourceReader* pRead = nullptr;
  // "levels": the first level file of the "compress" that follows.
  std::string strLevelFile;
};
using BootBundlesRtgHandler = bool (*)(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                                       std::string& strError);
bool BootBundlesRtgCompress(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                            std::string& strError);
bool BootBundlesRtgLevels(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                          std::string& strError);
bool BootBundlesRtgShaders(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                           std::string& strError);
bool BootBundlesRtgFlatten(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                           std::string& strError);
bool BootBundlesRtgQuantise(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                            std::string& strError);
bool BootBundlesRtgInterleave(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                              std::string& strError);
bool BootBundlesRtgKdTree(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                          std::string& strError);
bool BootBundlesRtgPalettise(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                             std::string& strError);
bool BootBundlesRtgTransparent(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                               std::string& strError);

// The options of "rtg <mesh> <file> [<option> [<argument>...]]...": each
// takes between its least and most arguments (words that are no option's
// name).
struct BootBundlesRtgOption {
  const char* pszName;
  size_t uMinArgs;
  size_t uMaxArgs;
  BootBundlesRtgHandler pfnApply;
};
const BootBundlesRtgOption kBootBundlesRtgOptions[] = {
    {"flatten", 0, 0, &BootBundlesRtgFlatten},         {"quantise", 1, 1, &BootBundlesRtgQuantise},
    {"interleave", 0, 0, &BootBundlesRtgInterleave},   {"compress", 0, 1, &BootBundlesRtgCompress},
    {"levels", 1, 1, &BootBundlesRtgLevels},           {"shaders", 1, 1, &BootBundlesRtgShaders},
    {"kdtree", 1, 1, &BootBundlesRtgKdTree},           {"palettise", 1, 1, &BootBundlesRtgPalettise},
    {"transparent", 0, 0, &BootBundlesRtgTransparent},
};

const BootBundlesRtgOption* BootBundlesRtgOptionNamed(const std::string& strWord) {
  for (const BootBundlesRtgOption& option : kBootBundlesRtgOptions)
    if (strWord == option.pszName) return &option;
  return nullptr;
}

struct BootBundlesRtgCall {
  const BootBundlesRtgOption* pOption = nullptr;
  std::vector<std::string> args;
};

// The options of an rtg entry (its words after the file), or false with
// the reason.
bool BootBundlesRtgCalls(const std::vector<std::string>& words, std::vector<BootBundlesRtgCall>& calls,
                         std::string& strError) {
  calls.clear();
  for (size_t i = 3; i < words.size();) {
    const BootBundlesRtgOption* pOption = BootBundlesRtgOptionNamed(words[i]);
    if (pOption == nullptr) {
      strError = "unknown rtg option \"" + words[i] + "\"";
      return false;
    }
    // Each option works on the graph once.
    for (const BootBundlesRtgCall& earlier : calls)
      if (earlier.pOption == pOption) {
        strError = "the rtg option \"" + words[i] + "\" is given twice";
        return false;
      }
    BootBundlesRtgCall call{pOption, {}};
    for (++i;
         i < words.size() && call.args.size() < pOption->uMaxArgs && !BootBundlesRtgOptionNamed(words[i]);
         ++i)
      call.args.push_back(words[i]);
    // A word after an option that takes none is a word of no option.
    if (pOption->uMaxArgs == 0 && i < words.size() && !BootBundlesRtgOptionNamed(words[i])) {
      strError = "unknown rtg option \"" + words[i] + "\"";
      return false;
    }
    if (call.args.size() < pOption->uMinArgs || (i < words.size() && !BootBundlesRtgOptionNamed(words[i]))) {
      strError = "the rtg option \"" + std::string(pOption->pszName) + "\" takes " +
                 (pOption->uMinArgs == pOption->uMaxArgs
                      ? std::to_string(pOption->uMinArgs)
                      : std::to_string(pOption->uMinArgs) + " to " + std::to_string(pOption->uMaxArgs)) +
                 " argument(s)";
      return false;
    }
    calls.push_back(std::move(call));
  }
  return true;
}

// Checks every entry's keyword and word count and that the manifest makes
// one kind of file; the kind, or kNone with the reason.
BootBundlesKind BootBundlesCheck(const std::vector<BootBundlesLine>& lines, std::string& strError) {
  BootBundlesKind eKind = BootBundlesKind::kNone;
  for (const BootBundlesLine& line : lines) {
    const std::string& strWord = line.words[0];
    const BootBundlesKind eLine = BootBundlesKindOf(strWord);
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    if (eLine == BootBundlesKind::kNone) {
      strError = strAt + "unknown entry \"" + strWord + "\"";
      return BootBundlesKind::kNone;
    }
    if (eKind != BootBundlesKind::kNone && eLine != eKind) {
      strError = strAt + "\"" + strWord + "\" does not belong with the entries above";
      return BootBundlesKind::kNone;
    }
    eKind = eLine;
    const size_t uWanted = strWord == "customdata"       ? 0
                           : strWord == "clip"           ? 4
                           : strWord == "bitmap"         ? 5
                           : strWord == "particleshader" ? 6
                           : strWord == "shader"
                               ? 4
                               : (strWord == "custom" || strWord == "instance" || strWord == "rtg" ||
                                          strWord == "model" || eLine == BootBundlesKind::kLibrary
                                      ? 3
                                      : 2);
    // An RTG mesh may be worked on by options after its file.
    if (strWord == "rtg" && line.words.size() > 3) {
      std::vector<BootBundlesRtgCall> calls;
      if (!BootBundlesRtgCalls(line.words, calls, strError)) {
        strError = strAt + strError;
        return BootBundlesKind::kNone;
      }
      continue;
    }
    // A mesh may name the creation callback that builds its shapes.
    if (strWord == "mesh" && line.words.size() != 2 && line.words.size() != 3) {
      strError = strAt + "\"mesh\" takes 1 or 2 word(s)";
      return BootBundlesKind::kNone;
    }
    // A custom resource may name a second callback that builds each of its
    // instances.
    if (strWord == "custom" && line.words.size() != 3 && line.words.size() != 4) {
      strError = strAt + "\"custom\" takes 2 or 3 word(s)";
      return BootBundlesKind::kNone;
    }
    // A locator may name the locator it hangs under.
    if (strWord == "locator" && line.words.size() != 6 && line.words.size() != 7) {
      strError = strAt + "\"locator\" takes 5 or 6 word(s)";
      return BootBundlesKind::kNone;
    }
    // A sprite set may name the PNG picture it is cut from.
    if (strWord == "spriteset" && line.words.size() != 2 && line.words.size() != 3) {
      strError = strAt + "\"spriteset\" takes 1 or 2 word(s)";
      return BootBundlesKind::kNone;
    }
    // An RTG mesh may be followed by options (checked where they are applied).
    if (strWord == "rtg" && line.words.size() < 3) {
      strError = strAt + "\"rtg\" takes 2 word(s) and its options";
      return BootBundlesKind::kNone;
    }
    if (strWord != "mesh" && strWord != "locator" && strWord != "spriteset" && strWord != "rtg" &&
        strWord != "custom" && uWanted != 0 && line.words.size() != uWanted) {
      strError = strAt + "\"" + strWord + "\" takes " + std::to_string(uWanted - 1) + " word(s)";
      return BootBundlesKind::kNone;
    }
    if (uWanted == 0 && line.words.size() < 2) {
      strError = strAt + "\"customdata\" takes a text";
      return BootBundlesKind::kNone;
    }
  }
  if (eKind == BootBundlesKind::kNone) strError = "no entry";
  return eKind;
}

std::vector<uint8_t> BootBundlesStringTables(const std::vector<BootBundlesLine>& lines) {
  IXUnknown* pObject = XBundleStringTables::c_class.CreateInstance();
  QebPtr<XBundleStringTables> pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pObject));
  for (const BootBundlesLine& line : lines) {
    const std::string& strWord = line.words[0];
    std::string strValue = line.words[1];
    for (size_t i = 2; i < line.words.size(); ++i) strValue += " " + line.words[i];
    QebArray* XBundleStringTables::*pTable = strWord == "bundle"  ? &XBundleStringTables::m_BundleNames
                                             : strWord == "scene" ? &XBundleStringTables::m_SceneNames
                                             : strWord == "callback"
                                                 ? &XBundleStringTables::m_CallbackFunctions
                                                 : &XBundleStringTables::m_CustomData;
    pTables->Append(pTable, strValue.c_str());
  }
  QebPtr<XGraphSet> pStrings = new XGraphSet();
  pStrings->AddGraph(&GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get()), "BundleStrings");
  return WriteObjectFile(pStrings.Get());
}

struct BootBundlesClip {
  std::string strMesh;
  std::string strName;
  float fLength = 0.0f;
};

// The clips of the manifest's meshes: each names a mesh given above it, is
// named once on that mesh and lasts a finite, non-negative number of
// seconds. False with the line and reason of the first fault.
bool BootBundlesClips(const std::vector<BootBundlesLine>& lines, std::vector<BootBundlesClip>& clips,
                      std::string& strError) {
  std::vector<std::string> meshes;
  for (const BootBundlesLine& line : lines) {
    if (line.words[0] == "mesh" || line.words[0] == "rtg") meshes.push_back(line.words[1]);
    if (line.words[0] != "clip") continue;
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    BootBundlesClip clip{line.words[1], line.words[2], 0.0f};
    if (std::find(meshes.begin(), meshes.end(), clip.strMesh) == meshes.end()) {
      strError = strAt + "the clip " + clip.strName + " names no mesh above it (" + clip.strMesh + ")";
      return false;
    }
    const char* pszLength = line.words[3].c_str();
    char* pEnd = nullptr;
    clip.fLength = std::strtof(pszLength, &pEnd);
    if (pEnd == pszLength || *pEnd != '\0' || !std::isfinite(clip.fLength) || clip.fLength < 0.0f) {
      strError = strAt + "the clip " + clip.strName + " lasts \"" + line.words[3] +
                 "\", not a number of seconds of 0 or more";
      return false;
    }
    for (const BootBundlesClip& other : clips)
      if (other.strMesh == clip.strMesh && other.strName == clip.strName) {
        strError = strAt + "the clip " + clip.strName + " of " + clip.strMesh + " is named twice";
        return false;
      }
    clips.push_back(std::move(clip));
  }
  return true;
}

struct BootBundlesLocator {
  std::string strMesh;
  std::string strName;
  std::string strParent;  // empty: the mesh's root group
  float afOffset[3] = {0.0f, 0.0f, 0.0f};
};

// The locators of the manifest's meshes: each names a mesh given above it,
// is named once on that mesh, hangs under the root or a locator of the
// same mesh named above it, and lies at a finite offset from its parent.
// False with the line and reason of the first fault.
bool BootBundlesLocators(const std::vector<BootBundlesLine>& lines, std::vector<BootBundlesLocator>& locators,
                         std::string& strError) {
  std::vector<std::string> meshes;
  for (const BootBundlesLine& line : lines) {
    if (line.words[0] == "mesh" || line.words[0] == "rtg") meshes.push_back(line.words[1]);
    if (line.words[0] != "locator") continue;
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    BootBundlesLocator locator;
    locator.strMesh = line.words[1];
    locator.strName = line.words[2];
    if (std::find(meshes.begin(), meshes.end(), locator.strMesh) == meshes.end()) {
      strError =
          strAt + "the locator " + locator.strName + " names no mesh above it (" + locator.strMesh + ")";
      return false;
    }
    for (int32_t i = 0; i < 3; ++i) {
      const char* pszValue = line.words[3 + i].c_str();
      char* pEnd = nullptr;
      locator.afOffset[i] = std::strtof(pszValue, &pEnd);
      if (pEnd == pszValue || *pEnd != '\0' || !std::isfinite(locator.afOffset[i])) {
        strError = strAt + "the locator " + locator.strName + " lies at \"" + line.words[3 + i] +
                   "\", not a finite number";
        return false;
      }
    }
    bool bParentFound = line.words.size() == 6;
    if (!bParentFound) locator.strParent = line.words[6];
    for (const BootBundlesLocator& other : locators) {
      if (other.strMesh != locator.strMesh) continue;
      if (other.strName == locator.strName) {
        strError = strAt + "the locator " + locator.strName + " of " + locator.strMesh + " is named twice";
        return false;
      }
      if (other.strName == locator.strParent) bParentFound = true;
    }
    if (!bParentFound) {
      strError = strAt + "the locator " + locator.strName + " hangs under " + locator.strParent +
                 ", no locator of " + locator.strMesh + " above it";
      return false;
    }
    locators.push_back(std::move(locator));
  }
  return true;
}

// The mesh's locators below its root group: each a group of that name
// whose transform moves it by its offset from its parent.
void BootBundlesAddLocators(XGroup* pRoot, const std::string& strMesh,
                            const std::vector<BootBundlesLocator>& locators) {
  std::vector<std::pair<std::string, XGroup*>> made;  // not counted: the graph holds them
  for (const BootBundlesLocator& locator : locators) {
    if (locator.strMesh != strMesh) continue;
    XGroup* pParent = pRoot;
    for (const auto& [strName, pGroup] : made)
      if (strName == locator.strParent) pParent = pGroup;
    XGroup* pGroup = XSNewContainer<XGroup>();
    pGroup->m_Name = locator.strName.c_str();
    XTransform* pMove = XSNewContainer<XTransform>();
    const XVector3f vOffset{locator.afOffset[0], locator.afOffset[1], locator.afOffset[2]};
    pMove->SetTranslate(vOffset);
    pMove->m_Matrix.SetTranslation(vOffset.x, vOffset.y, vOffset.z);
    pGroup->m_pCore = pMove;  // the group keeps the creation reference
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    pGroup->Release();
    made.emplace_back(locator.strName, pGroup);
  }
}

// The mesh's clip library: the clips' names and lengths, no curves (the
// logic times its actions by them; nothing is animated yet). Null without
// clips.
QebPtr<XAnimClipLibrary> BootBundlesClipLibrary(const std::string& strMesh,
                                                const std::vector<BootBundlesClip>& clips) {
  std::vector<const BootBundlesClip*> own;
  for (const BootBundlesClip& clip : clips)
    if (clip.strMesh == strMesh) own.push_back(&clip);
  if (own.empty()) return {};
  QebPtr<XAnimClipLibrary> pLibrary = new XAnimClipLibrary();
  pLibrary->SetName(strMesh.c_str());
  pLibrary->SetClipCount(static_cast<uint32_t>(own.size()));
  for (uint32_t i = 0; i < own.size(); ++i) {
    XAnimClipInfo* pInfo = pLibrary->GetClipInfo(i);
    pInfo->name = own[i]->strName.c_str();
    pInfo->fLength = own[i]->fLength;
  }
  pLibrary->Optimise();  // sorted by name and culled: the form that is saved
  return pLibrary;
}

// The picture of a sprite set: a 2 x 2 opaque white texture (to be tinted),
// or the named PNG source decoded here, so that the program reads no PNG.
// Null, with the reason, when the source cannot be read or decoded.
// "art:<file>": the UI art table's picture of that file name, painted in
// the style, as PNG bytes. "painted:<path>": the texture table's picture of
// that path (which the texture painter also writes into the build's data
// folder), painted here from the same table.
constexpr const char* kArtPrefix = "art:";
constexpr const char* kPaintedPrefix = "painted:";

// RGBA rows from the top as PNG bytes.
bool BootBundlesEncodePng(const std::vector<uint8_t>& rgba, int32_t iWidth, int32_t iHeight,
                          const std::string& strFile, std::string& rBytes, std::string& strError) {
  std::vector<uint8_t> png;
  lodepng::State state;
  state.encoder.auto_convert = 0;
  state.info_png.color.colortype = LCT_RGBA;
  state.info_png.color.bitdepth = 8;
  if (lodepng::encode(png, rgba, static_cast<unsigned>(iWidth), static_cast<unsigned>(iHeight), state) != 0) {
    strError = "the picture " + strFile + " cannot be encoded";
    return false;
  }
  rBytes.assign(png.begin(), png.end());
  return true;
}

bool BootBundlesPaintTexture(const std::string& strPath, const SourceReader& read, std::string& rBytes,
                             std::string& strError) {
  std::string strStyle, strTable;
  if (!read || !read(Content::kStylePath, strStyle) || !read(Content::kTexturesPath, strTable)) {
    strError = std::string("the texture table ") + Content::kTexturesPath + " or the style cannot be read";
    return false;
  }
  Content::Style style;
  std::vector<Content::TextureEntry> entries;
  if (!Content::ReadStyle(Content::kStylePath, strStyle, style, strError) ||
      !Content::ReadTextures(Content::kTexturesPath, strTable, style, entries, strError))
    return false;
  for (const Content::TextureEntry& entry : entries)
    if (entry.strPath == strPath)
      return BootBundlesEncodePng(Content::PaintTexture(style, entry), entry.iWidth, entry.iHeight, strPath,
                                  rBytes, strError);
  strError = std::string("the texture table has no picture ") + strPath;
  return false;
}

bool BootBundlesPaintArt(const std::string& strFile, const SourceReader& read, std::string& rBytes,
                         std::string& strError) {
  std::string strStyle, strArt;
  if (!read || !read(Content::kStylePath, strStyle) || !read(Icons::kUiArtPath, strArt)) {
    strError = std::string("the UI art ") + Icons::kUiArtPath + " or the style cannot be read";
    return false;
  }
  Content::Style style;
  std::vector<Icons::ArtEntry> entries;
  Icons::Image image;
  if (!Content::ReadStyle(Content::kStylePath, strStyle, style, strError) ||
      !Icons::ReadUiArt(Icons::kUiArtPath, strArt, style, entries, strError))
    return false;
  if (!Icons::PaintNamed(entries, strFile, style, image)) {
    strError = std::string("the UI art has no picture ") + strFile;
    return false;
  }
  return BootBundlesEncodePng(image.rgba, image.iWidth, image.iHeight, strFile, rBytes, strError);
}

XImage* BootBundlesSpriteImage(const std::string& strName, const std::string& strSource,
                               const SourceReader& read, std::string& strError) {
  XImage* pImage = XImage::Create();
  pImage->m_Name = strName.c_str();
  const bool bArt = strSource.rfind(kArtPrefix, 0) == 0;
  if (bArt || strSource.rfind(kPaintedPrefix, 0) == 0) {
    std::string strBytes;
    const bool bPainted =
        bArt ? BootBundlesPaintArt(strSource.substr(std::strlen(kArtPrefix)), read, strBytes, strError)
             : BootBundlesPaintTexture(strSource.substr(std::strlen(kPaintedPrefix)), read, strBytes,
                                       strError);
    if (!bPainted || FAILED(ReadPNGFromMemory(pImage, reinterpret_cast<const uint8_t*>(strBytes.data()),
                                              static_cast<uint32_t>(strBytes.size())))) {
      if (strError.empty()) strError = "the picture " + strSource + " cannot be read back";
      pImage->Release();
      return nullptr;
    }
    pImage->m_Name = strName.c_str();
    return pImage;
  }
  if (!strSource.empty()) {
    std::string strBytes;
    if (!read || !read(strSource, strBytes) ||
        FAILED(ReadPNGFromMemory(pImage, reinterpret_cast<const uint8_t*>(strBytes.data()),
                                 static_cast<uint32_t>(std::min<size_t>(strBytes.size(), UINT32_MAX))))) {
      strError = "the picture " + strSource + " cannot be read as a PNG file";
      pImage->Release();
      return nullptr;
    }
    pImage->m_Name = strName.c_str();
    return pImage;
  }
  pImage->m_Width = 2;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(true);
  uint8_t* pPixels = pImage->GetWritableData();
  for (uint32_t i = 0; pPixels && i < pImage->GetDataSize(); ++i) pPixels[i] = 0xFF;
  return pImage;
}

// Gives the shader the picture (referenced, clamped, with the filter) as
// the sampler of that name.
void BootBundlesAddPicture(XPsShaderInstance* pShader, XImage* pImage, const char* pszSampler,
                           int32_t iFilter) {
  XOglTextureMap* pMap = XSNewContainer<XOglTextureMap>();
  pImage->AddRef();
  pMap->m_Texture = pImage;
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  pMap->m_MinFilter = iFilter;
  pMap->m_MagFilter = iFilter;
  pMap->m_MipFilter = kFilterModeNone;
  XPsTextureReference* pReference = XSNewContainer<XPsTextureReference>();
  pReference->m_PsParameterName = pszSampler;
  pReference->m_TextureMap = pMap;
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
  pReference->Release();
}

// Gives the shader the uniform (taking its reference) in a uniform
// instance.
void BootBundlesAddUniform(XPsShaderInstance* pShader, XUniform* pContents) {
  auto* pUniform = XSNewContainer<XUniformInstance>();
  pUniform->m_Contents = pContents;
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pUniform)));
  pUniform->Release();
}

// The sprite shader's fragment program (the vertex program is the shared
// textured quads' one): the sheet's texel times the sprite's colour.
constexpr const char* kBitmapFragmentProgram =
    "#version 330 compatibility\n"
    "uniform sampler2D SpriteSheet;\n"
    "in vec2 vUV;\n"
    "in vec4 vColour;\n"
    "void main() {\n"
    "  gl_FragColor = vColour * texture(SpriteSheet, vUV);\n"
    "}\n";

// The sprite shader of a picture cut into iAcross x iUp equal cells (the
// caller checks the cut): the textured quads' programs, the picture as
// "SpriteSheet" (clamped, nearest) and the view's matrix, in the blended
// class so that its shapes are drawn among the transparent ones; cell 0 at
// the top left, in rows. With bOwnBlend it holds alpha blending itself (a
// bitmap's); without, the descriptor's shared blend state is its blending
// (a sprite set's, chosen by the set's flags). The picture is referenced,
// not taken over. Null when the programs cannot be made.
QebPtr<XPsTexFont> BootBundlesSpriteShader(const std::string& strName, XImage* pImage, int32_t iAcross,
                                           int32_t iUp, bool bOwnBlend) {
  QebPtr<XPsShaderPrototype> pPrototype;
  pPrototype.Attach(XSNewContainer<XPsShaderPrototype>());
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  for (const bool bVertex : {true, false}) {
    XPsProg* pProgram =
        QebNewGlslProgram(bVertex, bVertex ? kQebTexturedQuadVertexProgram : kBitmapFragmentProgram);
    if (!pProgram) return QebPtr<XPsTexFont>();
    XMFImpl::AppendInterface(pPrototype.Get(), QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pProgram)));
    pProgram->Release();
  }
  QebPtr<XPsTexFont> pFont;
  pFont.Attach(XSNewContainer<XPsTexFont>());
  pFont->m_Name = strName.c_str();
  pFont->m_Flags = (pFont->m_Flags & ~6u) | 2u;  // blended: drawn among the transparent shapes
  pPrototype->AddRef();
  pFont->m_Prototype = pPrototype.Get();
  BootBundlesAddPicture(pFont.Get(), pImage, "SpriteSheet", kFilterModeNearest);
  auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
  pMatrix->m_Name = "ModelViewProj";
  BootBundlesAddUniform(pFont.Get(), pMatrix);
  if (bOwnBlend) {
    auto* pBlend = XSNewContainer<XBlendModeGL>();
    pBlend->m_SourceFactor = kBlendFactorSrcAlpha;
    pBlend->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
    XMFImpl::AppendInterface(pFont.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pBlend)));
    pBlend->Release();
  }
  const uint32_t uFrames = static_cast<uint32_t>(iAcross * iUp);
  auto pCoords = XArrayResize<XCoord2f>(pFont->m_CharCoords, uFrames);
  auto pSizes = XArrayResize<XVector2f>(pFont->m_CharSizes, uFrames);
  for (uint32_t i = 0; i < uFrames; ++i) {
    pCoords[i] =
        XCoord2f{static_cast<float>(i % static_cast<uint32_t>(iAcross)) / static_cast<float>(iAcross),
                 static_cast<float>(i / static_cast<uint32_t>(iAcross)) / static_cast<float>(iUp)};
    pSizes[i] = XVector2f{1.0f / static_cast<float>(iAcross), 1.0f / static_cast<float>(iUp)};
  }
  return pFont;
}

// A sprite set of one cell covering its whole picture: the template group,
// its shape (the sprite shader and a sprite set). Its flags are left clear:
// the descriptor gives the shader the shared states of alpha blending, no
// depth writes and the always-passing depth test, which are the blended
// class's own, so the load's transparency preparation finds nothing to add
// to them. The GUI draws its sprites in transparent passes, so every sprite
// set is blended. Null when the shader cannot be made.
QebPtr<XSpriteSetDescriptor> BootBundlesSprites(const std::string& strName, XImage* pImage) {
  QebPtr<XSpriteSetDescriptor> pSprites = new XSpriteSetDescriptor();
  pSprites->SetResourceId(strName.c_str());
  QebPtr<XPsTexFont> pFont = BootBundlesSpriteShader(strName, pImage, 1, 1, false);
  pImage->Release();  // the shader's texture holds it now, when there is one
  if (!pFont) return QebPtr<XSpriteSetDescriptor>();
  XShape* pShape = XSNewContainer<XShape>();
  pShape->m_Name = strName.c_str();
  pFont->AddRef();
  pShape->m_pShader = pFont.Get();
  // Culled in its shader's class, as the instances' copies are.
  pShape->m_Flags = (pShape->m_Flags & ~6u) | (pFont->m_Flags & 6u);
  pShape->m_pGeometry = XSNewContainer<XSpriteSet>();
  QebPtr<XGroup> pGroup;
  pGroup.Attach(XSNewContainer<XGroup>());
  pGroup->m_Name = strName.c_str();
  XMFImpl::AppendInterface(pGroup.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
  pSprites->SetGroup(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup.Get())));
  pSprites->m_FramesAcross = 1;
  pSprites->m_FramesUp = 1;
  pSprites->m_FrameWidth = pImage->m_Width;
  pSprites->m_FrameHeight = pImage->m_Height;
  pSprites->m_NumFrames = 1;
  pSprites->CopyFrom(pSprites);  // takes the group's shape as the template (the loaded mark is not stored)
  return pSprites;
}

// A bitmap cut into iAcross x iUp equal frames of its picture: the sprite
// shader and one cell a frame.
bool BootBundlesBitmap(const std::string& strName, XImage* pImage, int32_t iAcross, int32_t iUp,
                       QebPtr<XBitmapDescriptor>& rBitmap, std::string& strError) {
  if (iAcross < 1 || iUp < 1 || iAcross * iUp > 256 || pImage->m_Width % iAcross != 0 ||
      pImage->m_Height % iUp != 0) {
    strError = "the bitmap " + strName + " cannot be cut into " + std::to_string(iAcross) + " x " +
               std::to_string(iUp) + " equal frames (at most 256) of its " + std::to_string(pImage->m_Width) +
               " x " + std::to_string(pImage->m_Height) + " picture";
    return false;
  }
  QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
  pBitmap->SetResourceId(strName.c_str());
  QebPtr<XPsTexFont> pFont = BootBundlesSpriteShader(strName, pImage, iAcross, iUp, true);
  if (!pFont) {
    strError = "the bitmap " + strName + "'s programs cannot be made";
    return false;
  }
  pImage->Release();  // the shader's texture holds it now
  pBitmap->m_ImageWidth = pImage->m_Width;
  pBitmap->m_ImageHeight = pImage->m_Height;
  pBitmap->m_FramesAcross = static_cast<uint16_t>(iAcross);
  pBitmap->m_FramesUp = static_cast<uint16_t>(iUp);
  pBitmap->m_FrameWidth = static_cast<uint16_t>(pImage->m_Width / iAcross);
  pBitmap->m_FrameHeight = static_cast<uint16_t>(pImage->m_Height / iUp);
  pBitmap->m_NumFrames = static_cast<uint16_t>(iAcross * iUp);
  pBitmap->m_Flags = 0x20;  // the frame counts are given
  pBitmap->SetSpriteShader(pFont.Get());
  rBitmap = pBitmap;
  return true;
}

// Logs the count action's figures of a mesh's graph: "<mesh>: <what><n>
// nodes, <t> triangles".
void BootBundlesLogCount(const std::string& strMesh, const char* pszWhat, XContainer* pRoot) {
  QebPtr<XCountAction> pCount =
      static_cast<XCountAction*>(static_cast<IXAction*>(XCountAction::c_class.CreateInstance()));
  pCount->Apply(pRoot);
  BootBundlesLog(strMesh + ": " + pszWhat + std::to_string(pCount->GetNodeCount()) + " nodes, " +
                 std::to_string(pCount->GetTriangleCount()) + " triangles");
}

template <class T>
QebPtr<T> BootBundlesNewAction() {
  return QebPtr<T>(static_cast<T*>(static_cast<IXAction*>(T::c_class.CreateInstance())));
}

// "flatten": the hierarchy dissolved into the mesh's graph and the
// transforms baked into its geometry.
bool BootBundlesRtgFlatten(BootBundlesRtgTarget& rTarget, const std::vector<std::string>&,
                           std::string& strError) {
  XContainer* pGraph = rTarget.pGraph;
  const std::string& strMesh = rTarget.strMesh;
  QebPtr<XFlattenAction> pFlatten = BootBundlesNewAction<XFlattenAction>();
  pFlatten->SetFlattenFlags(XFlattenAction::kFlatten_Hierarchy | XFlattenAction::kFlatten_BakeTransforms);
  if (FAILED(pFlatten->Apply(pGraph))) {
    strError = "the graph of " + strMesh + " cannot be flattened";
    return false;
  }
  BootBundlesLogCount(strMesh, "flattened to ", pGraph);
  return true;
}

// Gives every shape below the object, and the shader it is drawn with, the
// transparent class; rShapes counts the shapes.
void BootBundlesMarkTransparent(XContainer* pObject, std::vector<XContainer*>& seen, uint32_t& rShapes) {
  if (pObject == nullptr || std::find(seen.begin(), seen.end(), pObject) != seen.end()) return;
  seen.push_back(pObject);
  if (pObject->GetClass()->IsKindOf(&XShape::c_class)) {
    auto* pShape = static_cast<XShape*>(pObject);
    pShape->m_Flags = (pShape->m_Flags & ~6u) | 2u;
    if (pShape->m_pShader != nullptr && pShape->m_pShader->GetClass()->IsKindOf(&XShader::c_class)) {
      auto* pShader = static_cast<XShader*>(pShape->m_pShader);
      pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
    }
    ++rShapes;
  }
  std::vector<XSRefSlot> slots;
  XSCollectRefSlots(pObject, slots);
  for (const XSRefSlot& slot : slots) BootBundlesMarkTransparent(XSGetRefSlot(pObject, slot), seen, rShapes);
}

// "transparent": the RTG reader's shapes are of the opaque class, which a
// layer's transparent pass leaves out; a mesh drawn in such a layer (as the
// game's own meshes are, among its transparent shapes) takes the transparent
// class instead.
bool BootBundlesRtgTransparent(BootBundlesRtgTarget& rTarget, const std::vector<std::string>&, std::string&) {
  std::vector<XContainer*> seen;
  uint32_t uShapes = 0;
  BootBundlesMarkTransparent(rTarget.pGraph, seen, uShapes);
  BootBundlesLog(rTarget.strMesh + ": " + std::to_string(uShapes) + " shape(s) of the transparent class");
  return true;
}

// "quantise <target>": vertex data in the 16-bit forms of a target the
// quantiser has conversions for (3, 4, 5, 9 or 10).
bool BootBundlesRtgQuantise(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                            std::string& strError) {
  XContainer* pGraph = rTarget.pGraph;
  const std::string& strMesh = rTarget.strMesh;
  const std::string& strTarget = args[0];
  if (strTarget != "3" && strTarget != "4" && strTarget != "5" && strTarget != "9" && strTarget != "10") {
    strError = "\"quantise\" takes a target of 3, 4, 5, 9 or 10, not \"" + strTarget + "\"";
    return false;
  }
  QebPtr<XGeoquantAction> pQuantise = BootBundlesNewAction<XGeoquantAction>();
  pQuantise->SetTarget(std::atoi(strTarget.c_str()));
  pQuantise->Apply(pGraph);
  BootBundlesLog(strMesh + ": quantised for target " + strTarget);
  return true;
}

// "interleave": each shape's geometry as one record per vertex.
bool BootBundlesRtgInterleave(BootBundlesRtgTarget& rTarget, const std::vector<std::string>&, std::string&) {
  QebPtr<XInterleaveGeometryAction> pInterleave = BootBundlesNewAction<XInterleaveGeometryAction>();
  pInterleave->SetTarget(9);
  pInterleave->Apply(rTarget.pGraph);
  BootBundlesLog(rTarget.strMesh + ": interleaved");
  return true;
}

// A whole number from first to last, or false.
bool BootBundlesCount(const std::string& strWord, uint32_t uFirst, uint32_t uLast, uint32_t& uValue) {
  if (strWord.empty() || strWord.size() > 6 || strWord.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long ulValue = std::stoul(strWord);
  if (ulValue < uFirst || ulValue > uLast) return false;
  uValue = static_cast<uint32_t>(ulValue);
  return true;
}

// "kdtree <max leaf triangles>": the graph's geometry cut into a kd-tree
// group with its visibility bits, made the same on every run.
bool BootBundlesRtgKdTree(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                          std::string& strError) {
  uint32_t uMaxLeaf = 0;
  if (!BootBundlesCount(args[0], 1, 65535, uMaxLeaf)) {
    strError = "\"kdtree\" takes a leaf size of 1 to 65535 triangles, not \"" + args[0] + "\"";
    return false;
  }
  KdTreeFigures figures;
  if (!BuildKdTree(rTarget.pGraph, rTarget.strMesh, uMaxLeaf, figures, strError)) return false;
  BootBundlesLog(rTarget.strMesh + ": kd-tree of " + std::to_string(figures.uNodes) + " nodes, " +
                 std::to_string(figures.uLeaves) + " leaves, " + std::to_string(figures.uSetBits) +
                 " visibility bits set");
  return true;
}

// "palettise <colours>": the graph's true-colour images as palettes of at
// most that many colours and 8-bit indices.
bool BootBundlesRtgPalettise(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                             std::string& strError) {
  uint32_t uColours = 0;
  if (!BootBundlesCount(args[0], 1, 256, uColours)) {
    strError = "\"palettise\" takes 1 to 256 colours, not \"" + args[0] + "\"";
    return false;
  }
  const uint32_t uImages = PalettiseImages(rTarget.pGraph, uColours);
  BootBundlesLog(rTarget.strMesh + ": " + std::to_string(uImages) + " images palettised to " + args[0] +
                 " colours");
  return true;
}

// The graph an RTG file of the data folder describes (one reference), or
// null with the reason. The count action's figures are logged.
QebPtr<XContainer> BootBundlesReadRtg(const std::string& strMesh, const std::string& strPath,
                                      const SourceReader& read, bool bResolveTextures,
                                      std::string& strError) {
  std::string strText;
  if (!read || !read(strPath, strText)) {
    strError = "the RTG file " + strPath + " cannot be read";
    return {};
  }
  if (strText.size() > XRtgLoader::kMaxStreamBytes) {
    strError = "the RTG file " + strPath + " is larger than " + std::to_string(XRtgLoader::kMaxStreamBytes) +
               " bytes";
    return {};
  }
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(strText.data(), static_cast<uint32_t>(strText.size())));
  QebPtr<XRtgLoader> pLoader =
      static_cast<XRtgLoader*>(static_cast<IXRtgLoader*>(XRtgLoader::c_class.CreateInstance()));
  // Textures the options or a paper entry work on are read into the graph
  // (below the data folder's "Textures"); the others stay references
  // resolved at load.
  pLoader->SetResolveTextures(bResolveTextures);
  IXGraphSet* pGraphs = nullptr;
  try {
    pLoader->Load(pStream, nullptr, &pGraphs);
  } catch (const XRtgLoader::RTGException& e) {
    std::string strText2 = e.m_szText;
    while (!strText2.empty() && strText2.back() == '\n') strText2.pop_back();
    strError = strPath + ": " + strText2;
    return {};
  }
  QebPtr<IXGraphSet> pHeld;
  pHeld.Attach(pGraphs);
  IXUnknown* pRootObject = nullptr;
  if (pGraphs == nullptr || FAILED(pGraphs->GetGraphOfType(&GUID_RtgGeometry, 0, &pRootObject)) ||
      !pRootObject) {
    strError = "the RTG file " + strPath + " holds no geometry";
    return {};
  }
  QebPtr<XContainer> pRoot;
  pRoot.Attach(XContainerFromUnknown(pRootObject));
  BootBundlesLogCount(strMesh, "", pRoot.Get());
  return pRoot;
}

// Images the tools ask the resource manager for come from the data folder:
// a path as given, else a name below "Textures". PNG files only.
class BootBundlesImages final : public IXResourceRequestHandler {
 public:
  explicit BootBundlesImages(const SourceReader& read) : m_Read(read) {}
  HRESULT RequestImage(const char* pszName, XImage** ppImage) override {
    *ppImage = nullptr;
    std::string strBytes;
    const std::string strName = pszName;
    if (!m_Read || (!m_Read(strName, strBytes) && !m_Read(std::string("Textures/") + strName, strBytes)))
      return E_FAIL;
    XImage* pImage = XImage::Create();
    if (pImage == nullptr) return E_FAIL;
    if (FAILED(ReadPNGFromMemory(pImage, reinterpret_cast<const uint8_t*>(strBytes.data()),
                                 static_cast<uint32_t>(std::min<size_t>(strBytes.size(), UINT32_MAX))))) {
      pImage->Release();
      return E_FAIL;
    }
    pImage->m_Name = pszName;
    *ppImage = pImage;
    return 0;
  }
  HRESULT RequestGraphSet(const char*, IXUnknown** ppGraphSet) override {
    *ppGraphSet = nullptr;
    return E_FAIL;
  }

 private:
  const SourceReader& m_Read;
};

// Puts the data folder's image reader in the resource manager for the time
// of one build; afterwards the images nothing else holds leave the cache.
class BootBundlesImageScope {
 public:
  explicit BootBundlesImageScope(const SourceReader& read)
      : m_Images(read), m_pManager(XResourceManager::GetInstance()) {
    if (m_pManager == nullptr) return;
    m_pPrevious = m_pManager->GetRequestHandler();
    m_pManager->SetRequestHandler(&m_Images);
  }
  ~BootBundlesImageScope() {
    if (m_pManager == nullptr) return;
    m_pManager->SetRequestHandler(m_pPrevious);
    m_pManager->Purge(false);
  }

 private:
  BootBundlesImages m_Images;
  XResourceManager* m_pManager;
  IXResourceRequestHandler* m_pPrevious = nullptr;
};

// Every image a graph reaches through its reference fields, once each.
void BootBundlesCollectImages(XContainer* pObject, std::vector<XContainer*>& seen,
                              std::vector<XImage*>& images) {
  if (pObject == nullptr || std::find(seen.begin(), seen.end(), pObject) != seen.end()) return;
  seen.push_back(pObject);
  if (pObject->GetClass()->IsKindOf(&XImage::c_class)) {
    images.push_back(static_cast<XImage*>(pObject));
    return;
  }
  std::vector<XSRefSlot> slots;
  XSCollectRefSlots(pObject, slots);
  for (const XSRefSlot& slot : slots) BootBundlesCollectImages(XSGetRefSlot(pObject, slot), seen, images);
}

std::string BootBundlesImageText(const XImage* pImage) {
  static const char* const kFormats[] = {"R8G8B8", "A8R8G8B8", "X8R8G8B8", "X1R5G5B5", "A1R5G5B5", "R5G6B5",
                                         "A8",     "P8",       "P4",       "DXT1",     "DXT3",     "DXT5"};
  const int32_t iFormat = pImage->GetFormat();
  const std::string strFormat = iFormat >= 0 && iFormat < static_cast<int32_t>(std::size(kFormats))
                                    ? kFormats[iFormat]
                                    : "format " + std::to_string(iFormat);
  return strFormat + " " + std::to_string(pImage->m_Width) + "x" + std::to_string(pImage->m_Height) + ", " +
         std::to_string(pImage->m_MipLevels) + " level(s)";
}

// "compress [<quality 1-4>]": the graph's true-colour images become DXT1
// (24-bit) or DXT5 (32-bit) with their mip levels, each logged before and
// after; with "levels" before it, the image named like the level files is
// built from them.
bool BootBundlesRtgCompress(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                            std::string& strError) {
  uint32_t uQuality = 1;
  if (!args.empty()) {
    const std::string& strQuality = args[0];
    if (strQuality.size() != 1 || strQuality[0] < '1' || strQuality[0] > '4') {
      strError = "the compression quality \"" + strQuality + "\" is not 1, 2, 3 or 4";
      return false;
    }
    uQuality = static_cast<uint32_t>(strQuality[0] - '0');
  }
  std::vector<XContainer*> seen;
  std::vector<XImage*> images;
  BootBundlesCollectImages(rTarget.pGraph, seen, images);
  std::vector<std::string> before;
  for (const XImage* pImage : images) before.push_back(BootBundlesImageText(pImage));
  IXUnknown* pObject = XCompressImagesAction::c_class.CreateInstance();
  if (pObject == nullptr) {
    strError = "the compress action could not be made";
    return false;
  }
  QebPtr<XCompressImagesAction> pCompress =
      static_cast<XCompressImagesAction*>(static_cast<IXAction*>(pObject));
  pCompress->SetQuality(uQuality);
  pCompress->SetSourceFile(rTarget.strLevelFile.c_str());
  const HRESULT hr = pCompress->Apply(rTarget.pGraph);
  for (size_t i = 0; i < images.size(); ++i)
    BootBundlesLog(rTarget.strMesh + ": image " + images[i]->m_Name.c_str() + ": " + before[i] + " -> " +
                   BootBundlesImageText(images[i]));
  BootBundlesLog(rTarget.strMesh + ": " + std::to_string(images.size()) + " image(s) compressed at quality " +
                 std::to_string(uQuality));
  if (FAILED(hr)) {
    strError = rTarget.strLevelFile.empty()
                   ? std::string("an image could not be compressed")
                   : "the level files of " + rTarget.strLevelFile + " could not be used";
    return false;
  }
  rTarget.strLevelFile.clear();
  return true;
}

// "levels <first level file>": names the level files ("<stem>_1.<ext>",
// "<stem>_2.<ext>" ... below the data folder) of the "compress" after it.
bool BootBundlesRtgLevels(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                          std::string& strError) {
  std::string strStem, strExtension;
  if (!XCompressImagesAction::SplitLevelFileName(args[0], strStem, strExtension)) {
    strError = "the level file " + args[0] + " is not named <name>_1.<extension>";
    return false;
  }
  rTarget.strLevelFile = args[0];
  return true;
}

// A model's material names a library shader by its own name: the plain
// shape of a material named like a shader directly in the library's root
// folder becomes a platform shape whose shader names "<root>|<material>",
// keeping the material's render state and its picture (as "Picture"), for
// the replacement to swap for the library's. Null for any other shape.
XPsShape* BootBundlesLibraryShape(XShape* pShape, XContainer* pLibrary) {
  if (pShape->GetClass() != &XShape::c_class || pShape->m_pShader == nullptr ||
      !pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class))
    return nullptr;
  auto* pSimple = static_cast<XSimpleShader*>(pShape->m_pShader);
  const std::string strName = std::string(static_cast<XShaderLibraryFolder*>(pLibrary)->m_Name.c_str()) +
                              "|" + pSimple->m_Name.c_str();
  XContainer* pFound = XReplacePsShaderAction::FindInLibrary(pLibrary, strName.c_str());
  if (pFound == nullptr || !pFound->GetClass()->IsKindOf(&XPsShaderLibraryShader::c_class)) return nullptr;
  auto* pShader = XSNewContainer<XPsShaderInstance>();
  auto* pPrototype = XSNewContainer<XPsShaderPrototype>();
  if (pShader == nullptr || pPrototype == nullptr) {
    if (pShader != nullptr) pShader->Release();
    if (pPrototype != nullptr) pPrototype->Release();
    return nullptr;
  }
  pShader->m_Prototype = pPrototype;  // the shader takes the reference
  pShader->m_Name = pSimple->m_Name;
  pShader->m_LibraryName = strName.c_str();
  for (uint32_t i = 0; i < XSListCount(pSimple->m_Attributes); ++i)
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes),
                             static_cast<IXSerializable*>(XSListEntry(pSimple->m_Attributes, i)));
  for (uint32_t i = 0; i < XSListCount(pSimple->m_TextureStages); ++i) {
    XContainer* pMap = XSListEntry(pSimple->m_TextureStages, i);
    if (pMap == nullptr || !pMap->GetClass()->IsKindOf(&XOglTextureMap::c_class)) continue;
    XPsTextureReference* pReference = XSNewContainer<XPsTextureReference>();
    pReference->m_PsParameterName = "Picture";
    pMap->AddRef();
    pReference->m_TextureMap = static_cast<XOglTextureMap*>(pMap);
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
    pReference->Release();
    break;  // the library's shaders sample one picture
  }
  auto* pPsShape = XSNewContainer<XPsShape>();
  pPsShape->m_Name = pShape->m_Name;
  pPsShape->m_Flags = pShape->m_Flags;
  pPsShape->m_SortKey = pShape->m_SortKey;
  if (pShape->m_pGeometry != nullptr) pShape->m_pGeometry->AddRef();
  pPsShape->m_pGeometry = pShape->m_pGeometry;
  pPsShape->m_pShader = pShader;  // the shape takes the reference
  return pPsShape;
}

// Makes platform shapes of the graph's shapes whose material names a shader
// of the library; rNamed counts them.
// Shapes that shared a material's shader share its platform shader.
void BootBundlesNameLibraryShaders(XContainer* pObject, XContainer* pLibrary, std::vector<XContainer*>& seen,
                                   std::vector<std::pair<XContainer*, XContainer*>>& made, uint32_t& rNamed) {
  if (pObject == nullptr || std::find(seen.begin(), seen.end(), pObject) != seen.end()) return;
  seen.push_back(pObject);
  std::vector<XSRefSlot> slots;
  XSCollectRefSlots(pObject, slots);
  for (const XSRefSlot& slot : slots) {
    XContainer* pChild = XSGetRefSlot(pObject, slot);
    if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XShape::c_class)) {
      QebPtr<XPsShape> pPsShape;
      pPsShape.Attach(BootBundlesLibraryShape(static_cast<XShape*>(pChild), pLibrary));
      if (pPsShape) {
        XContainer* pMaterial = static_cast<XShape*>(pChild)->m_pShader;
        const auto it =
            std::find_if(made.begin(), made.end(), [&](const auto& pair) { return pair.first == pMaterial; });
        if (it != made.end()) {
          pPsShape->m_pShader->Release();
          it->second->AddRef();
          pPsShape->m_pShader = it->second;
        } else {
          made.emplace_back(pMaterial, pPsShape->m_pShader);
        }
        XSSetRefSlot(pObject, slot, pPsShape.Get());
        seen.push_back(pPsShape.Get());
        ++rNamed;
        continue;
      }
    }
    BootBundlesNameLibraryShaders(pChild, pLibrary, seen, made, rNamed);
  }
}

// "shaders <library>": the platform shaders of the graph that name a shader
// of the library (an engine object file below the data folder holding a
// shader library folder) are replaced by copies of it; what could not be
// replaced is logged.
bool BootBundlesRtgShaders(BootBundlesRtgTarget& rTarget, const std::vector<std::string>& args,
                           std::string& strError) {
  std::string strBytes;
  if (rTarget.pRead == nullptr || !*rTarget.pRead || !(*rTarget.pRead)(args[0], strBytes)) {
    strError = "the shader library " + args[0] + " cannot be read";
    return false;
  }
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(strBytes.data(), static_cast<uint32_t>(strBytes.size())));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRead = nullptr;
  const HRESULT hrRead = pReader->ReadObject(&pRead, nullptr, 0);
  pReader->SetStream(nullptr);
  // Only a library folder is taken for a container.
  const bool bFolder =
      SUCCEEDED(hrRead) && pRead != nullptr && pRead->GetClass()->IsKindOf(&XShaderLibraryFolder::c_class);
  QebPtr<XContainer> pLibrary;
  if (bFolder)
    pLibrary.Attach(XContainerFromUnknown(pRead));
  else if (pRead != nullptr)
    pRead->Release();
  if (!pLibrary) {
    strError = "the shader library " + args[0] + " holds no shader library folder";
    return false;
  }
  std::vector<XContainer*> seen;
  uint32_t uNamed = 0;
  std::vector<std::pair<XContainer*, XContainer*>> made;
  BootBundlesNameLibraryShaders(rTarget.pGraph, pLibrary.Get(), seen, made, uNamed);
  BootBundlesLog(rTarget.strMesh + ": " + std::to_string(uNamed) + " shape(s) name a shader of " + args[0]);
  IXUnknown* pObject = XReplacePsShaderAction::c_class.CreateInstance();
  if (pObject == nullptr) {
    strError = "the shader replacement could not be made";
    return false;
  }
  QebPtr<XReplacePsShaderAction> pReplace =
      static_cast<XReplacePsShaderAction*>(static_cast<IXAction*>(pObject));
  pReplace->AddShaderLibrary(pLibrary.Get());
  pReplace->Apply(rTarget.pGraph);
  for (uint32_t i = 0; i < pReplace->GetWarningCount(); ++i)
    BootBundlesLog(rTarget.strMesh + ": " + pReplace->GetWarning(i));
  for (uint32_t i = 0; i < pReplace->GetErrorCount(); ++i)
    BootBundlesLog(rTarget.strMesh + ": " + pReplace->GetError(i));
  std::vector<XContainer*> seenAfter;
  std::vector<XImage*> pictures;
  BootBundlesCollectImages(rTarget.pGraph, seenAfter, pictures);
  for (const XImage* pImage : pictures)
    BootBundlesLog(rTarget.strMesh + ": picture " + pImage->m_Name.c_str() + " " +
                   BootBundlesImageText(pImage));
  BootBundlesLog(rTarget.strMesh + ": shaders of " + args[0] + ": " +
                 std::to_string(pReplace->GetWarningCount()) + " warning(s), " +
                 std::to_string(pReplace->GetErrorCount()) + " error(s)");
  return true;
}

// "paper <mesh>": the mesh's pieces become the nodes of a flip-book library
// (one texture page), and each of its clips is baked into a paper clip at
// 30 frames a second; the library is complete, so instances play the paper
// clips. The nodes and the frames are logged.
bool BootBundlesPaper(XMeshDescriptor* pMesh, std::string& strError) {
  const std::string strMesh = pMesh->GetId();
  XNode* pRoot = pMesh->GetGraphRootNode();
  IXGraphSet* pGraphs = pMesh->GetGraphSet();
  if (pRoot == nullptr || pGraphs == nullptr) {
    strError = "the mesh " + strMesh + " has no graph to make paper of";
    return false;
  }
  if (pMesh->GetPaperClipLibrary() != nullptr) {
    strError = "the mesh " + strMesh + " is made paper of twice";
    return false;
  }
  if (pMesh->GetAnimationCount() == 0) {
    strError = "the mesh " + strMesh + " has no clip to make paper clips of";
    return false;
  }
  IXUnknown* pObject = XConvertToPaperAnimAction::c_class.CreateInstance();
  if (pObject == nullptr) {
    strError = "the paper conversion could not be made";
    return false;
  }
  QebPtr<XConvertToPaperAnimAction> pConvert =
      static_cast<XConvertToPaperAnimAction*>(static_cast<IXAction*>(pObject));
  pConvert->SetGraphSet(pGraphs);
  pConvert->Apply(pRoot);
  pMesh->CopyFrom(pMesh);  // takes the library from the graph set
  XPaperClipLibrary* pLibrary = pMesh->GetPaperClipLibrary();
  if (pLibrary == nullptr || pLibrary->m_Status != kPaperLib_NodesComplete) {
    strError = "the mesh " + strMesh + " gave no paper nodes";
    return false;
  }
  // An instance of the mesh plays its skeletal clips for the baking.
  const bool bComplete = XMeshInstance::GeneratePaperClipsOf(pMesh);
  std::string strNodes;
  for (uint32_t i = 0; i < XSListCount(pLibrary->m_PaperNodes); ++i) {
    const auto* pNode = static_cast<const XPaperNode*>(XSListEntry(pLibrary->m_PaperNodes, i));
    strNodes += (i ? ", " : "") + std::string(pNode->m_Name.c_str());
  }
  BootBundlesLog(strMesh + ": " + std::to_string(XSListCount(pLibrary->m_PaperNodes)) + " paper node(s) (" +
                 strNodes + ")");
  for (uint32_t i = 0; i < XSListCount(pLibrary->m_PaperClips); ++i) {
    const auto* pClip = static_cast<const XPaperClip*>(XSListEntry(pLibrary->m_PaperClips, i));
    BootBundlesLog(strMesh + ": paper clip " + pClip->m_Name.c_str() + ", " +
                   std::to_string(pClip->m_NumFrames) + " frames");
  }
  if (!bComplete) {
    strError = "the paper clips of " + strMesh + " could not be made";
    return false;
  }
  return true;
}

bool BootBundlesBundle(const std::vector<BootBundlesLine>& lines, const std::vector<std::string>& callbacks,
                       const SourceReader& read, std::vector<uint8_t>& bytes, std::string& strError) {
  // A custom resource builds its object through its callback when the
  // bundle completes, or each of its instances as it is made; a null resource only holds its name; a mesh is
  // a root group named after it, with the clips the manifest gives it and, when it names one, the callback
  // that gives it its shapes when it is loaded.
  std::vector<BootBundlesClip> clips;
  if (!BootBundlesClips(lines, clips, strError)) return false;
  std::vector<BootBundlesLocator> locators;
  if (!BootBundlesLocators(lines, locators, strError)) return false;
  // Made first and so gone last: the images only the cache then holds go.
  BootBundlesImageScope imageScope(read);
  QebPtr<XGraphSet> pSet = new XGraphSet();
  std::vector<std::string> names;
  std::vector<QebPtr<XMeshDescriptor>> meshes;
  for (const BootBundlesLine& line : lines) {
    if (line.words[0] == "clip" || line.words[0] == "locator") continue;
    const std::string& strName = line.words[1];
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    if (line.words[0] == "paper") {
      XMeshDescriptor* pPaperMesh = nullptr;
      for (const QebPtr<XMeshDescriptor>& pMesh : meshes)
        if (strName == pMesh->GetId()) pPaperMesh = pMesh.Get();
      if (pPaperMesh == nullptr) {
        strError = strAt + "the paper entry names no mesh above it (" + strName + ")";
        return false;
      }
      if (!BootBundlesPaper(pPaperMesh, strError)) {
        strError = strAt + strError;
        return false;
      }
      continue;
    }
    if (line.words[0] == "families") {
      // A mesh for every row of a family table, made by the content tool.
      std::vector<Content::Made> made;
      if (!Content::BuildFamilies(strName, read, made, strError)) {
        strError = strAt + strError;
        return false;
      }
      uint32_t uTriangles = 0;
      for (const Content::Made& one : made) {
        const std::string strMesh = one.pMesh->GetId();
        if (std::find(names.begin(), names.end(), strMesh) != names.end()) {
          strError = strAt + "the resource " + strMesh + " is named twice";
          return false;
        }
        names.push_back(strMesh);
        uTriangles += one.uTriangles;
        pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(one.pMesh.Get()),
                       one.pMesh->GetId());
        meshes.push_back(one.pMesh);
      }
      BootBundlesLog(strName + ": " + std::to_string(made.size()) + " meshes, " + std::to_string(uTriangles) +
                     " triangles");
      continue;
    }
    if (std::find(names.begin(), names.end(), strName) != names.end()) {
      strError = strAt + "the resource " + strName + " is named twice";
      return false;
    }
    names.push_back(strName);
    if (line.words[0] == "model") {
      // Made by the content tool from its source and the style.
      Content::Made made;
      if (!Content::Build(strName, line.words[2], read, made, strError)) {
        strError = strAt + strError;
        return false;
      }
      BootBundlesLog(strName + ": " + std::to_string(made.uBones) + " bones, " +
                     std::to_string(made.uTriangles) + " triangles, " + std::to_string(made.uClips) +
                     " clips");
      pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(made.pMesh.Get()),
                     made.pMesh->GetId());
      meshes.push_back(made.pMesh);
      continue;
    }
    if (line.words[0] == "mesh" || line.words[0] == "rtg") {
      QebPtr<XContainer> pGeometry;
      if (line.words[0] == "rtg") {
        std::vector<BootBundlesRtgCall> calls;
        if (!BootBundlesRtgCalls(line.words, calls, strError)) {
          strError = strAt + strError;
          return false;
        }
        // Options that work on the mesh's pictures need them in the graph.
        const bool bCompress = std::any_of(calls.begin(), calls.end(), [](const BootBundlesRtgCall& call) {
          return call.pOption->pfnApply == &BootBundlesRtgCompress ||
                 call.pOption->pfnApply == &BootBundlesRtgPalettise;
        });
        // A paper entry packs the mesh's pictures into its page: they must
        // be in the graph, not references left for the load.
        const bool bPaper = std::any_of(lines.begin(), lines.end(), [&strName](const BootBundlesLine& other) {
          return other.words[0] == "paper" && other.words.size() == 2 && other.words[1] == strName;
        });
        // The resource manager hands out one image per name: pictures an
        // entry compresses or palettises are its own, read anew and kept
        // from the entries after it, so that two entries of one picture
        // each get what they ask for.
        XResourceManager* pImages = bCompress ? XResourceManager::GetInstance() : nullptr;
        if (pImages) pImages->Purge(true);
        // A library shader takes the model's picture from its material, so
        // the picture must be there to take.
        const bool bShaders = std::any_of(calls.begin(), calls.end(), [](const BootBundlesRtgCall& call) {
          return call.pOption->pfnApply == &BootBundlesRtgShaders;
        });
        pGeometry =
            BootBundlesReadRtg(strName, line.words[2], read, bCompress || bPaper || bShaders, strError);
        if (!pGeometry) {
          strError = strAt + strError;
          return false;
        }
        BootBundlesRtgTarget target{strName, pGeometry.Get(), &read, {}};
        for (const BootBundlesRtgCall& call : calls)
          if (!call.pOption->pfnApply(target, call.args, strError)) {
            strError = strAt + strName + ": " + strError;
            return false;
          }
        if (pImages) pImages->Purge(true);
        if (!target.strLevelFile.empty()) {
          strError =
              strAt + "the level files " + target.strLevelFile + " belong to a \"compress\" after them";
          return false;
        }
      }
      QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
      pMesh->SetResourceId(strName.c_str());
      if (line.words[0] == "mesh" && line.words.size() == 3) {
        const auto it = std::find(callbacks.begin(), callbacks.end(), line.words[2]);
        if (it == callbacks.end()) {
          strError = strAt + "the callback " + line.words[2] + " is not in " + kStringTablesFile;
          return false;
        }
        pMesh->m_iInitCallbackIndex = static_cast<int32_t>(it - callbacks.begin());
      }
      QebPtr<XGraphSet> pGraph = new XGraphSet();
      IXUnknown* pRootObject = XGroup::c_class.CreateInstance();
      QebPtr<XGroup> pRoot = static_cast<XGroup*>(XContainerFromUnknown(pRootObject));
      pRoot->m_Name = strName.c_str();
      // An RTG mesh's graph hangs below the root group, beside its locators.
      if (pGeometry)
        XMFImpl::AppendInterface(pRoot.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                                 static_cast<IXSerializable*>(pGeometry.Get()));
      BootBundlesAddLocators(pRoot.Get(), strName, locators);
      pGraph->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(pRoot.Get()), strName.c_str());
      if (QebPtr<XAnimClipLibrary> pClips = BootBundlesClipLibrary(strName, clips))
        pGraph->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()),
                         strName.c_str());
      pMesh->SetGraphSet(pGraph);
      pMesh->CopyFrom(pMesh);  // resolves the root node from its own graph set
      pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pMesh.Get()),
                     pMesh->GetId());
      meshes.push_back(pMesh);
      continue;
    }
    if (line.words[0] == "spriteset") {
      XImage* pImage = BootBundlesSpriteImage(strName, line.words.size() == 3 ? line.words[2] : std::string(),
                                              read, strError);
      if (pImage == nullptr) {
        strError = strAt + strError;
        return false;
      }
      QebPtr<XSpriteSetDescriptor> pSprites = BootBundlesSprites(strName, pImage);
      if (!pSprites) {
        strError = strAt + "the sprite set " + strName + "'s programs cannot be made";
        return false;
      }
      pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pSprites.Get()),
                     pSprites->GetId());
      continue;
    }
    if (line.words[0] == "bitmap") {
      XImage* pImage = BootBundlesSpriteImage(strName, line.words[2], read, strError);
      QebPtr<XBitmapDescriptor> pBitmap;
      if (pImage == nullptr || !BootBundlesBitmap(strName, pImage, std::atoi(line.words[3].c_str()),
                                                  std::atoi(line.words[4].c_str()), pBitmap, strError)) {
        if (pImage && !pBitmap) pImage->Release();
        strError = strAt + strError;
        return false;
      }
      pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pBitmap.Get()),
                     pBitmap->GetId());
      continue;
    }
    if (line.words[0] == "null") {
      QebPtr<XNullDescriptor> pNull = new XNullDescriptor();
      pNull->SetResourceId(strName.c_str());
      pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get()),
                     pNull->GetId());
      continue;
    }
    // "custom": the callback builds the resource's object once, when the
    // bundle completes (and a second one, when named, each instance);
    // "instance": it builds each instance below the instance's root group
    // as the instance is made.
    int32_t aiCallbacks[2] = {-1, -1};
    for (size_t w = 2; w < line.words.size() && w < 4; ++w) {
      const auto it = std::find(callbacks.begin(), callbacks.end(), line.words[w]);
      if (it == callbacks.end()) {
        strError = strAt + "the callback " + line.words[w] + " is not in " + kStringTablesFile;
        return false;
      }
      aiCallbacks[w - 2] = static_cast<int32_t>(it - callbacks.begin());
    }
    QebPtr<XCustomDescriptor> pCustom = new XCustomDescriptor();
    pCustom->SetResourceId(strName.c_str());
    if (line.words[0] == "instance") {
      pCustom->m_iInstanceCallbackIndex = aiCallbacks[0];
    } else {
      pCustom->m_iInitCallbackIndex = aiCallbacks[0];
      pCustom->m_iInstanceCallbackIndex = aiCallbacks[1];
    }
    pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pCustom.Get()),
                   pCustom->GetId());
  }
  bytes = WriteObjectFile(pSet.Get());
  return true;
}

bool BootBundlesLibrary(const std::vector<BootBundlesLine>& lines, const SourceReader& read,
                        std::vector<uint8_t>& bytes, std::string& strError) {
  IXUnknown* pFolderObject = XShaderProgLibraryFolder::c_class.CreateInstance();
  QebPtr<XShaderProgLibraryFolder> pFolder =
      static_cast<XShaderProgLibraryFolder*>(XContainerFromUnknown(pFolderObject));
  const auto uOffset =
      static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pFolder->m_ProgLibrary) -
                            reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pFolder.Get())));
  for (const BootBundlesLine& line : lines) {
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    std::string strSource;
    if (!read || !read(line.words[2], strSource)) {
      strError = strAt + "the source " + line.words[2] + " cannot be read";
      return false;
    }
    IXUnknown* pEntryObject = XShaderProgLibraryReference::c_class.CreateInstance();
    QebPtr<XShaderProgLibraryReference> pEntry =
        static_cast<XShaderProgLibraryReference*>(XContainerFromUnknown(pEntryObject));
    pEntry->m_Name = line.words[1].c_str();
    IXUnknown* pProgObject = line.words[0] == "vertex" ? XPsVertProg::c_class.CreateInstance()
                                                       : XPsFragProg::c_class.CreateInstance();
    pProgObject->AddRef();
    auto* pProg = static_cast<XPsProg*>(XContainerFromUnknown(pProgObject));
    pProg->SetSrcFileName(XString(line.words[2].c_str()));
    IXUnknown* pSourceObject = XPSShaderSource::c_class.CreateInstance();
    QebPtr<XPSShaderSource> pText = static_cast<XPSShaderSource*>(XContainerFromUnknown(pSourceObject));
    pText->m_Language = kPsProgLanguage_GLSL;
    pText->m_Program = strSource.c_str();
    pProg->SetShaderSource(kPsProgLanguage_GLSL, pText.Get());
    pEntry->m_Prog = pProg;  // the entry takes the reference
    XMFImpl::AppendInterface(pFolder.Get(), uOffset, static_cast<IXSerializable*>(pEntry.Get()));
  }
  bytes = WriteObjectFile(static_cast<IXSerializable*>(pFolder.Get()));
  return true;
}

// One picture of the particle sheet, painted from its source line, as a
// texture image (rows bottom up, as a PNG's are read). Null, with the
// reason, when the sheet source cannot be read or has no such cell.
XImage* BootBundlesParticleCell(const std::string& strSheet, const std::string& strCell,
                                const SourceReader& read, std::string& strError) {
  std::string strText;
  if (!read || !read(strSheet, strText)) {
    strError = "the particle sheet " + strSheet + " cannot be read";
    return nullptr;
  }
  std::vector<XParticleSheet::Cell> cells;
  if (!XParticleSheet::Parse(strText.data(), strText.size(), cells, strError)) {
    strError = strSheet + ": " + strError;
    return nullptr;
  }
  const auto it = std::find_if(cells.begin(), cells.end(),
                               [&](const XParticleSheet::Cell& cell) { return cell.strName == strCell; });
  if (it == cells.end()) {
    strError = "the particle sheet " + strSheet + " has no picture " + strCell;
    return nullptr;
  }
  std::vector<uint8_t> rgba;
  uint32_t uWidth = 0, uHeight = 0;
  XParticleSheet::PaintCell(*it, rgba, uWidth, uHeight);
  XImage* pImage = XImage::Create();
  pImage->m_Name = strCell.c_str();
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(true);
  uint8_t* pPixels = pImage->GetWritableData();
  if (pPixels == nullptr || uWidth == 0 || uHeight == 0) {
    pImage->Release();
    strError = "the picture " + strCell + " cannot be made";
    return nullptr;
  }
  for (uint32_t y = 0; y < uHeight; ++y)
    std::memcpy(pPixels + static_cast<size_t>(y) * uWidth * 4u,
                &rgba[(static_cast<size_t>(uHeight - 1u - y) * uWidth) * 4u],
                static_cast<size_t>(uWidth) * 4u);
  return pImage;
}

// The particle shader library: a group whose children are the particle
// shapes "PS_<shader>_<texture>", each a platform shader of the two named
// programs (of the shader program library) with its picture of the
// particle sheet as "ParticleSheet", the view's matrix and the emitter's
// tint "ParticlecolourColor" (white), in the blended class. The emitters'
// instances take a copy of the one their definition names and draw their
// particle set with it.
bool BootBundlesParticleShaders(const std::vector<BootBundlesLine>& lines, const SourceReader& read,
                                std::vector<uint8_t>& bytes, std::string& strError) {
  QebPtr<XGroup> pLibrary;
  pLibrary.Attach(XSNewContainer<XGroup>());
  pLibrary->m_Name = "ParticleShaders";
  std::vector<std::string> names;
  for (const BootBundlesLine& line : lines) {
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    const std::string& strName = line.words[1];
    if (std::find(names.begin(), names.end(), strName) != names.end()) {
      strError = strAt + "the particle shader " + strName + " is given twice";
      return false;
    }
    names.push_back(strName);
    XImage* pImage = BootBundlesParticleCell(line.words[4], line.words[5], read, strError);
    if (pImage == nullptr) {
      strError = strAt + strError;
      return false;
    }
    QebPtr<XPsShaderInstance> pShader;
    pShader.Attach(QebNewProgramPairShader(line.words[2].c_str(), line.words[3].c_str()));
    if (!pShader) {
      pImage->Release();
      strError = strAt + "the particle shader " + strName + " cannot be made";
      return false;
    }
    pShader->m_Name = strName.c_str();
    pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;  // blended: drawn among the transparent shapes
    BootBundlesAddPicture(pShader.Get(), pImage, "ParticleSheet", kFilterModeLinear);
    pImage->Release();  // the shader's picture holds it
    auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
    pMatrix->m_Name = "ModelViewProj";
    BootBundlesAddUniform(pShader.Get(), pMatrix);
    auto* pTint = XSNewContainer<XUniformVector4f>();
    pTint->m_Name = "ParticlecolourColor";
    pTint->m_Value = XVector4f{1.0f, 1.0f, 1.0f, 1.0f};
    BootBundlesAddUniform(pShader.Get(), pTint);
    QebPtr<XPsShape> pShape;
    pShape.Attach(XSNewContainer<XPsShape>());
    pShape->m_Name = strName.c_str();
    pShape->m_Flags = (pShape->m_Flags & ~6u) | 2u;
    pShape->m_pShader = pShader.Detach();  // the shape takes the reference
    XMFImpl::AppendInterface(pLibrary.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape.Get())));
  }
  bytes = WriteObjectFile(static_cast<IXSerializable*>(static_cast<XContainer*>(pLibrary.Get())));
  return true;
}

// A shader library ("shader <path> <vertex program> <fragment program>"):
// a folder named like the manifest holding, for each path "<folder>|...|
// <name>", the folders and a platform shader named <name> that draws a
// picture ("Picture", white until a model's replaces it) with the model's
// "ModelViewProj".
bool BootBundlesShaderLibrary(const std::string& strRoot, const std::vector<BootBundlesLine>& lines,
                              const SourceReader& read, std::vector<uint8_t>& bytes, std::string& strError) {
  QebPtr<XShaderLibraryFolder> pRoot;
  pRoot.Attach(XSNewContainer<XShaderLibraryFolder>());
  pRoot->m_Name = strRoot.c_str();
  pRoot->m_Version = 2.0f;
  std::vector<std::string> paths;
  for (const BootBundlesLine& line : lines) {
    const std::string strAt = "line " + std::to_string(line.iNumber) + ": ";
    const std::string& strPath = line.words[1];
    if (std::find(paths.begin(), paths.end(), strPath) != paths.end()) {
      strError = strAt + "the shader " + strPath + " is given twice";
      return false;
    }
    paths.push_back(strPath);
    std::vector<std::string> names;
    for (size_t uAt = 0;;) {
      const size_t uBar = strPath.find('|', uAt);
      names.push_back(strPath.substr(uAt, uBar == std::string::npos ? std::string::npos : uBar - uAt));
      if (uBar == std::string::npos) break;
      uAt = uBar + 1;
    }
    if (std::find(names.begin(), names.end(), std::string()) != names.end()) {
      strError = strAt + "the shader path " + strPath + " has an empty name";
      return false;
    }
    XShaderLibraryFolder* pFolder = pRoot.Get();
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      XShaderLibraryFolder* pNext = nullptr;
      for (uint32_t j = 0; j < XSListCount(pFolder->m_Nodes) && pNext == nullptr; ++j) {
        XContainer* pNode = XSListEntry(pFolder->m_Nodes, j);
        if (pNode->GetClass()->IsKindOf(&XShaderLibraryFolder::c_class) &&
            names[i] == static_cast<XShaderLibraryFolder*>(pNode)->m_Name.c_str())
          pNext = static_cast<XShaderLibraryFolder*>(pNode);
      }
      if (pNext == nullptr) {
        pNext = XSNewContainer<XShaderLibraryFolder>();
        pNext->m_Name = names[i].c_str();
        XMFImpl::AppendInterface(pFolder, QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes),
                                 static_cast<IXSerializable*>(static_cast<XContainer*>(pNext)));
        pNext->Release();  // the folder holds it
      }
      pFolder = pNext;
    }
    QebPtr<XPsShaderInstance> pShader;
    pShader.Attach(QebNewProgramPairShader(line.words[2].c_str(), line.words[3].c_str()));
    XImage* pImage = BootBundlesSpriteImage(names.back() + "Picture", "", read, strError);
    if (!pShader || pImage == nullptr) {
      if (pImage != nullptr) pImage->Release();
      strError = strAt + "the shader " + strPath + " cannot be made";
      return false;
    }
    pShader->m_Name = names.back().c_str();
    BootBundlesAddPicture(pShader.Get(), pImage, "Picture", kFilterModeLinear);
    pImage->Release();  // the shader's picture holds it
    auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
    pMatrix->m_Name = "ModelViewProj";
    BootBundlesAddUniform(pShader.Get(), pMatrix);
    auto* pLeaf = XSNewContainer<XPsShaderLibraryShader>();
    pLeaf->m_ShaderInstance = pShader.Detach();  // the leaf takes the reference
    XMFImpl::AppendInterface(pFolder, QEB_FIELD_OFFSET(XShaderLibraryFolder, m_Nodes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pLeaf)));
    pLeaf->Release();
  }
  bytes = WriteObjectFile(static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot.Get())));
  return true;
}

}  // namespace

void SetLog(LogSink sink) { BootBundlesLogSink() = std::move(sink); }

std::vector<uint8_t> WriteObjectFile(IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  const HRESULT hr = pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  if (FAILED(hr)) return {};
  return QebMemoryStreamBytes(pStream);
}

void StartClasses() { Content::StartClasses(); }

bool ReadCallbackNames(const std::string& strText, std::vector<std::string>& names, std::string& strError) {
  const std::vector<BootBundlesLine> lines = BootBundlesLines(strText);
  if (BootBundlesCheck(lines, strError) != BootBundlesKind::kStrings) {
    if (strError.empty()) strError = "not a string tables' manifest";
    return false;
  }
  names.clear();
  for (const BootBundlesLine& line : lines)
    if (line.words[0] == "callback") names.push_back(line.words[1]);
  return true;
}

bool Build(const std::vector<Manifest>& manifests, const SourceReader& read, std::vector<File>& files,
           std::string& strError, const std::string& strOnly, std::vector<std::string>* pLibrariesRead) {
  StartClasses();
  files.clear();
  std::vector<std::string> callbacks;
  bool bTables = false;
  for (const Manifest& manifest : manifests) {
    if (manifest.strName != kStringTablesFile) continue;
    if (!ReadCallbackNames(manifest.strText, callbacks, strError)) {
      strError = manifest.strName + ".txt: " + strError;
      return false;
    }
    bTables = true;
  }
  if (!bTables) {
    strError = std::string("no manifest for ") + kStringTablesFile;
    return false;
  }
  // Shader libraries are written first: the bundles' entries may read them
  // by their file name as though they were sources.
  std::vector<std::optional<File>> built(manifests.size());
  std::vector<std::pair<std::string, std::string>> libraries;
  const SourceReader readBuilt = [&](const std::string& strPath, std::string& rText) {
    for (const auto& library : libraries)
      if (library.first == strPath) {
        rText = library.second;
        if (pLibrariesRead &&
            std::find(pLibrariesRead->begin(), pLibrariesRead->end(), strPath) == pLibrariesRead->end())
          pLibrariesRead->push_back(strPath);
        return true;
      }
    return read && read(strPath, rText);
  };
  for (const bool bLibraries : {true, false})
    for (size_t uManifest = 0; uManifest < manifests.size(); ++uManifest) {
      const Manifest& manifest = manifests[uManifest];
      const std::vector<BootBundlesLine> lines = BootBundlesLines(manifest.strText);
      std::string strWhy;
      const BootBundlesKind eKind = BootBundlesCheck(lines, strWhy);
      if ((eKind == BootBundlesKind::kShaderLibrary) != bLibraries) continue;
      // Another file than the one asked for is built only when it may be read.
      const bool bAsked = strOnly.empty() || manifest.strName == strOnly;
      if (!bAsked && eKind != BootBundlesKind::kShaderLibrary) continue;
      File file{manifest.strName, {}};
      const bool bBundleName = manifest.strName.size() > 4 && manifest.strName.ends_with(".bdl");
      const bool bObjectName = manifest.strName.size() > 4 && manifest.strName.ends_with(".qeb");
      bool bOk = eKind != BootBundlesKind::kNone;
      if (bOk && eKind == BootBundlesKind::kStrings && manifest.strName != kStringTablesFile) {
        strWhy = std::string("string tables belong in ") + kStringTablesFile + ".txt";
        bOk = false;
      } else if (bOk && eKind == BootBundlesKind::kBundle && !bBundleName) {
        strWhy = "a bundle's manifest is named <name>.bdl.txt";
        bOk = false;
      } else if (bOk &&
                 (eKind == BootBundlesKind::kLibrary || eKind == BootBundlesKind::kParticleShaders ||
                  eKind == BootBundlesKind::kShaderLibrary) &&
                 !bObjectName) {
        strWhy = "a shader library's manifest is named <name>.qeb.txt";
        bOk = false;
      }
      if (bOk) {
        if (eKind == BootBundlesKind::kStrings)
          file.bytes = BootBundlesStringTables(lines);
        else if (eKind == BootBundlesKind::kBundle)
          bOk = BootBundlesBundle(lines, callbacks, readBuilt, file.bytes, strWhy);
        else if (eKind == BootBundlesKind::kParticleShaders)
          bOk = BootBundlesParticleShaders(lines, read, file.bytes, strWhy);
        else if (eKind == BootBundlesKind::kShaderLibrary)
          bOk = BootBundlesShaderLibrary(manifest.strName.substr(0, manifest.strName.size() - 4), lines, read,
                                         file.bytes, strWhy);
        else
          bOk = BootBundlesLibrary(lines, read, file.bytes, strWhy);
      }
      if (bOk && file.bytes.empty()) {
        strWhy = "could not be written";
        bOk = false;
      }
      if (!bOk) {
        strError = manifest.strName + ".txt: " + strWhy;
        return false;
      }
      if (eKind == BootBundlesKind::kShaderLibrary)
        libraries.emplace_back(file.strName, std::string(file.bytes.begin(), file.bytes.end()));
      if (bAsked) built[uManifest] = std::move(file);
    }
  for (std::optional<File>& file : built)
    if (file) files.push_back(std::move(*file));
  if (!strOnly.empty() && files.empty()) {
    strError = "no manifest for " + strOnly;
    return false;
  }
  return true;
}

bool BuildFolder(const std::string& strDataFolder, std::vector<File>& files, std::string& strError,
                 const std::string& strOnly, std::vector<std::string>* pRead) {
  namespace fs = std::filesystem;
  auto readText = [](const fs::path& path, std::string& rText) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    rText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
  };
  const fs::path folder = fs::path(strDataFolder) / kManifestFolder;
  std::vector<Manifest> manifests;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string strFile = it->path().filename().string();
    if (!strFile.ends_with(".txt") || !it->is_regular_file()) continue;
    Manifest manifest{strFile.substr(0, strFile.size() - 4), {}};
    if (!readText(it->path(), manifest.strText)) {
      strError = it->path().string() + ": cannot be read";
      return false;
    }
    manifests.push_back(std::move(manifest));
  }
  if (error) {
    strError = folder.string() + ": " + error.message();
    return false;
  }
  std::sort(manifests.begin(), manifests.end(),
            [](const Manifest& a, const Manifest& b) { return a.strName < b.strName; });
  std::set<std::string> readPaths;
  // The manifests a file is built from: its own and the string tables'
  // (every one, with no file asked for); the shader libraries' it read
  // follow the build.
  for (const Manifest& manifest : manifests)
    if (strOnly.empty() || manifest.strName == strOnly || manifest.strName == kStringTablesFile)
      readPaths.insert(std::string(kManifestFolder) + "/" + manifest.strName + ".txt");
  const SourceReader read = [&](const std::string& strPath, std::string& rText) {
    // Sources stay inside the data folder.
    if (strPath.empty() || strPath[0] == '/' || strPath.find("..") != std::string::npos) return false;
    // Only regular files of a source's size are read (an RTG file is the
    // largest kind).
    const fs::path path = fs::path(strDataFolder) / strPath;
    std::error_code sizeError;
    if (!fs::is_regular_file(path, sizeError) || fs::file_size(path, sizeError) > XRtgLoader::kMaxStreamBytes)
      return false;
    readPaths.insert(fs::path(strPath).lexically_normal().generic_string());
    return readText(path, rText);
  };
  if (pRead) pRead->clear();
  std::vector<std::string> libraries;
  if (!Build(manifests, read, files, strError, strOnly, &libraries)) {
    strError = (folder / strError).string();
    return false;
  }
  // A library read is built from its manifest and its sources, which a
  // build of the one file read again when it built the library.
  for (const std::string& strLibrary : libraries)
    readPaths.insert(std::string(kManifestFolder) + "/" + strLibrary + ".txt");
  if (pRead) pRead->assign(readPaths.begin(), readPaths.end());
  return true;
}

std::vector<File> BuildFuzzSeeds(const std::vector<File>& boot) {
  std::vector<File> seeds;
  auto add = [&seeds](const char* pszName, uint8_t uChoice, const std::vector<uint8_t>& bytes) {
    File seed{pszName, {uChoice}};
    seed.bytes.insert(seed.bytes.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
  };
  for (const File& file : boot) {
    if (file.strName == kStringTablesFile)
      add("strings", 1, file.bytes);
    else if (file.strName.ends_with(".bdl"))
      add(file.strName.substr(0, file.strName.size() - 4).c_str(), 0, file.bytes);
  }

  QebPtr<XCustomDescriptor> pCustom = new XCustomDescriptor();
  pCustom->SetResourceId("Fx.Smoke");
  pCustom->m_iInitCallbackIndex = 0;
  pCustom->m_iInstanceCallbackIndex = 1;
  pCustom->m_iReleaseCallbackIndex = 2;
  pCustom->m_iCustomDataIndex = 0;
  pCustom->m_uFlags = XCustomDescriptor::kFlagCopyPerInstance;
  QebPtr<XGraphSet> pCustomSet = new XGraphSet();
  pCustomSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pCustom.Get()),
                       "Fx.Smoke");
  add("custom", 0, WriteObjectFile(pCustomSet.Get()));

  QebPtr<XNullDescriptor> pNull = new XNullDescriptor();
  pNull->SetResourceId("Null.Anchor");
  QebPtr<XGraphSet> pNullSet = new XGraphSet();
  pNullSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get()),
                     "Null.Anchor");
  add("null", 0, WriteObjectFile(pNullSet.Get()));

  // One bitmap, sprite set and text descriptor in one bundle.
  QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
  pBitmap->SetResourceId("Bitmap.Logo");
  pBitmap->m_ImageWidth = 64;
  pBitmap->m_FramesAcross = 2;
  QebPtr<XSpriteSetDescriptor> pSprites = new XSpriteSetDescriptor();
  pSprites->SetResourceId("Sprites.Icons");
  QebPtr<XTextDescriptor> pText = new XTextDescriptor();
  pText->SetResourceId("Text.Big");
  pText->GetUnicodeMap() = {{65, 1, 1}, {66, 2, 2}};
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("Mesh.Zarn");
  QebPtr<XGraphSet> pMeshGraph = new XGraphSet();
  IXUnknown* pRootObject = XGroup::c_class.CreateInstance();
  QebPtr<XGroup> pRoot = static_cast<XGroup*>(XContainerFromUnknown(pRootObject));
  pMeshGraph->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(pRoot.Get()), "Zarn");
  const QebPtr<XAnimClipLibrary> pClips =
      BootBundlesClipLibrary("Zarn", {{"Zarn", "Walk", 0.5f}, {"Zarn", "Die", 1.5f}});
  pMeshGraph->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Zarn");
  pMesh->SetGraphSet(pMeshGraph);
  pMesh->CopyFrom(pMesh);
  QebPtr<XGraphSet> pKinds = new XGraphSet();
  for (XBaseResourceDescriptor* p : {static_cast<XBaseResourceDescriptor*>(pMesh.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pBitmap.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pSprites.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pText.Get())})
    pKinds->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(p), p->GetId());
  add("kinds", 0, WriteObjectFile(pKinds.Get()));

  // Items that are not descriptors, or not of the resource type.
  IXUnknown* pObject = XBundleStringTables::c_class.CreateInstance();
  QebPtr<XBundleStringTables> pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pObject));
  QebPtr<XGraphSet> pMixed = new XGraphSet();
  pMixed->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pTables.Get()), "Tables");
  pMixed->AddGraph(&GUID_BundleStringTables, static_cast<IXBaseResourceDescriptor*>(pNull.Get()),
                   "Null.Anchor");
  pMixed->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get()),
                   "Null.Anchor");
  add("mixed", 0, WriteObjectFile(pMixed.Get()));
  return seeds;
}

}  // namespace BootBundles
