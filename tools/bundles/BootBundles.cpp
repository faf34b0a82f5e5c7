#include "tools/bundles/BootBundles.h"

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace BootBundles {

namespace {

std::vector<uint8_t> BootBundlesWrite(IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  const HRESULT hr = pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  if (FAILED(hr)) return {};
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

}  // namespace

const std::vector<std::string>& CallbackNames() {
  static const std::vector<std::string> s_Names = {
      "CreateRootNode",          "CreateWSLayerBG",         "CreateWSLayerMID",           "CreateWSLayerFG",
      "CreateDamageGeometry",    "CreateGirderGeometry",    "CreateWSWaterGeometryBack",  "CreateWSWaterGeometryFront",
      "CreateCollisionGeometry", "CreatePostProcessGeometry", "CreatePPBlurHGeometry",   "CreatePPBlurVGeometry",
      "CreatePPSepiaGeometry",   "NinjaRopeCreate",         "CreateBloomCombineGeometry", "CreateBloomLumGeometry",
      "CreateBloomBlurV",        "CreateBloomBlurH",
  };
  return s_Names;
}

std::string ResourceNameOf(const std::string& strCallback) {
  std::string s = strCallback;
  for (const char* pszCut : {"Create"}) {
    const size_t uAt = s.find(pszCut);
    if (uAt != std::string::npos) s.erase(uAt, std::char_traits<char>::length(pszCut));
  }
  return "WS." + s;
}

void StartClasses() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}

std::vector<File> Build() {
  StartClasses();
  std::vector<File> files;

  IXUnknown* pObject = XBundleStringTables::c_class.CreateInstance();
  QebPtr<XBundleStringTables> pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pObject));
  for (const char* psz : {"WorldSystem", "In-Game"}) pTables->Append(&XBundleStringTables::m_BundleNames, psz);
  pTables->Append(&XBundleStringTables::m_SceneNames, "WorldSystem");
  for (const std::string& s : CallbackNames()) pTables->Append(&XBundleStringTables::m_CallbackFunctions, s.c_str());
  QebPtr<XGraphSet> pStrings = new XGraphSet();
  pStrings->AddGraph(&GUID_BundleStringTables, static_cast<IXSerializable*>(pTables.Get()), "BundleStrings");
  files.push_back(File{"BundleStrings.qeb", BootBundlesWrite(pStrings.Get())});

  // The world system's resources: each builds its object through its
  // callback when the bundle completes.
  QebPtr<XGraphSet> pWorld = new XGraphSet();
  const std::vector<std::string>& names = CallbackNames();
  for (size_t i = 0; i < names.size(); ++i) {
    QebPtr<XCustomDescriptor> pCustom = new XCustomDescriptor();
    pCustom->SetResourceId(ResourceNameOf(names[i]).c_str());
    pCustom->m_iInitCallbackIndex = static_cast<int32_t>(i);
    pWorld->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pCustom.Get()),
                     pCustom->GetId());
  }
  files.push_back(File{"WorldSystem.bdl", BootBundlesWrite(pWorld.Get())});
  return files;
}

std::vector<File> BuildFuzzSeeds() {
  std::vector<File> seeds;
  const std::vector<File> boot = Build();
  auto add = [&seeds](const char* pszName, uint8_t uChoice, const std::vector<uint8_t>& bytes) {
    File seed{pszName, {uChoice}};
    seed.bytes.insert(seed.bytes.end(), bytes.begin(), bytes.end());
    seeds.push_back(seed);
  };
  add("strings", 1, boot[0].bytes);
  add("world", 0, boot[1].bytes);

  QebPtr<XCustomDescriptor> pCustom = new XCustomDescriptor();
  pCustom->SetResourceId("Fx.Smoke");
  pCustom->m_iInitCallbackIndex = 0;
  pCustom->m_iInstanceCallbackIndex = 1;
  pCustom->m_iReleaseCallbackIndex = 2;
  pCustom->m_iCustomDataIndex = 0;
  pCustom->m_uFlags = XCustomDescriptor::kFlagCopyPerInstance;
  QebPtr<XGraphSet> pCustomSet = new XGraphSet();
  pCustomSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pCustom.Get()), "Fx.Smoke");
  add("custom", 0, BootBundlesWrite(pCustomSet.Get()));

  QebPtr<XNullDescriptor> pNull = new XNullDescriptor();
  pNull->SetResourceId("Null.Anchor");
  QebPtr<XGraphSet> pNullSet = new XGraphSet();
  pNullSet->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get()), "Null.Anchor");
  add("null", 0, BootBundlesWrite(pNullSet.Get()));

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
  pMesh->SetGraphSet(pMeshGraph);
  pMesh->CopyFrom(pMesh);
  QebPtr<XGraphSet> pKinds = new XGraphSet();
  for (XBaseResourceDescriptor* p : {static_cast<XBaseResourceDescriptor*>(pMesh.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pBitmap.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pSprites.Get()),
                                     static_cast<XBaseResourceDescriptor*>(pText.Get())})
    pKinds->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(p), p->GetId());
  add("kinds", 0, BootBundlesWrite(pKinds.Get()));

  // Items that are not descriptors, or not of the resource type.
  IXUnknown* pObject = XBundleStringTables::c_class.CreateInstance();
  QebPtr<XBundleStringTables> pTables = static_cast<XBundleStringTables*>(XContainerFromUnknown(pObject));
  QebPtr<XGraphSet> pMixed = new XGraphSet();
  pMixed->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pTables.Get()), "Tables");
  pMixed->AddGraph(&GUID_BundleStringTables, static_cast<IXBaseResourceDescriptor*>(pNull.Get()), "Null.Anchor");
  pMixed->AddGraph(&GUID_GraphicalResource, static_cast<IXBaseResourceDescriptor*>(pNull.Get()), "Null.Anchor");
  add("mixed", 0, BootBundlesWrite(pMixed.Get()));
  return seeds;
}

}  // namespace BootBundles
