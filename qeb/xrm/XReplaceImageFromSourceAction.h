// XReplaceImageFromSourceAction reloads the images of texture maps from
// their source files when those files are newer than a time stamp: under
// "images:/" by default, or below a bundle directory (joined with
// "../../..") or a source directory. Names that would leave their folder
// (a ".." part, an absolute path) are not looked for.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XImage;
class XTextureMap;

inline constexpr GUID CLSID_XReplaceImageFromSourceAction = {
    0x082F4F5B, 0xC9EB, 0x4FCF, {0x83, 0xC7, 0xB2, 0x25, 0xD2, 0xEF, 0x51, 0xBF}};

class XReplaceImageFromSourceAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Forgets the texture map of an earlier walk.
  HRESULT Start(XContainer* pRoot) override;

  // Also returns to the default mode ("images:/").
  HRESULT SetTimeStamp(uint64_t uTime);
  HRESULT SetBundleDirectory(const char* pszPath);
  HRESULT SetSourceDirectory(const char* pszPath);

  // The path an image of the name is looked for under; empty when the
  // name could leave its folder.
  XString SourcePathOf(const XString& name) const;

  uint64_t m_uTimeStamp = 0;
  XTextureMap* m_ParentTextureMap = nullptr;  // not counted: the map being visited
  uint8_t m_bBundleDirectoryMode = 0;
  XString m_BundleDirectory;
  uint8_t m_bSourceDirectoryMode = 0;
  XString m_SourceDirectory;
};

void Xrm_RegisterReplaceImageFromSourceMethods();
