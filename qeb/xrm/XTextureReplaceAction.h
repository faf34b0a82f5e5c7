// XTextureReplaceAction swaps the texture of every platform texture
// reference of one name for a replacement image: the reference gets a new
// OpenGL texture map, a copy of its old one without its API texture, that
// shows the replacement. When the old image had mip levels the new map is
// customised so that the replacement gets them too.
#pragma once

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XImage;

inline constexpr GUID CLSID_XTextureReplaceAction = {
    0x443C7AD3, 0x6BD0, 0x4F83, {0x89, 0xCF, 0xD7, 0x99, 0x0D, 0x8C, 0xA2, 0x3F}};

class XTextureReplaceAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XTextureReplaceAction() override;

  HRESULT SetTextureName(const char* pszName);
  HRESULT GetTextureName(XString* pName) const;
  // Takes a reference on the new image before releasing the old one.
  HRESULT SetReplacement(XImage* pImage);
  // Without a new reference.
  XImage* GetReplacement() const { return m_pReplacement; }

  XString m_TextureName;
  XImage* m_pReplacement = nullptr;
};

void Xrm_RegisterTextureReplaceMethods();
