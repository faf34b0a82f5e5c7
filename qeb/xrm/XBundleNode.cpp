/*
 * Registers the bundler's node classes with the container system and implements the little
 * behaviour they have. Each class pairs a field table, which ties stored names to members, with a
 * class record that carries its base, its version and its create function. Streams are read and
 * written through these tables, so names, defaults and version gates are part of the stored
 * format. The resource kinds derive their object file names from paths through shared helpers that
 * first turn slashes into backslashes. WriteAsProject sends a node through the same tables into an
 * XML stream in memory, and the string table functions handle arrays of XString that other data
 * refers to by index.
 */
#include "qeb/xrm/XBundleNode.h"

#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebPtr.h"

#include <string>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSClassFamily.h"

// A bundle class's record in the "Xrm" unit (container kind 2).
#define XBUNDLENODE_DEFINE(T, Base, Version)                                                            \
  static const QebClassInfo s_##T##_Info = {#T, 0, sizeof(T), &CLSID_##T, &g_XrmUnit, 0, 0, (Version), \
                                            nullptr, nullptr};                                          \
  XContainerClass T::c_class(&s_##T##_Info, &Base::c_class, &XContainerCreate<T>, kCategoryContainer,    \
                             &T##_RegisterFields);
// The default 0xFFFFFFFF is -1 when read as Int32, the same value the members start with. It has
// to differ from 0, because 0 is the index of a table's first entry.
#define XBUNDLENODE_INT32(T, member, name) \
  XSWithDefault(XS_PRIM(T, member, name, Int32), 0xFFFFFFFFu)

namespace XBundleNodeImpl {
// Works on a std::string copy, so the node's own path keeps the separators it was stored with.
std::string BackslashedString(const XString& rPath) {
  std::string s(rPath.c_str());
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// Keeps the folders and adds no suffix, unlike FileNameOf.
XString BackslashedPath(const XString& rPath) { return XString(BackslashedString(rPath).c_str()); }

// The text after the last backslash of the path with "/" read as "\", or
// the whole path when it holds none; bAppendWhenWhole adds ".qeb" only in
// that case, bAppendAlways always.
XString FileNameOf(const XString& rPath, bool bAppendAlways, bool bAppendWhenWhole) {
  // With bAppendAlways, "ui/logo.tga" gives "logo.tga.qeb": the old extension stays and the suffix
  // follows it. With only bAppendWhenWhole, "out/tank.qeb" gives "tank.qeb" and a bare "tank"
  // gives "tank.qeb" as well. An empty path counts as whole, so either flag turns it into ".qeb".
  const std::string s = BackslashedString(rPath);
  // One search is enough because both kinds of separator are backslashes by now; in "a/b\c" the
  // last one stands before "c".
  const size_t uSlash = s.rfind('\\');
  const bool bWhole = uSlash == std::string::npos;
  // A path that ends in a separator leaves an empty name here, since substr may start exactly at
  // the end of the text.
  std::string name = bWhole ? s : s.substr(uSlash + 1);
  if (bAppendAlways || (bWhole && bAppendWhenWhole)) name += ".qeb";
  return XString(name.c_str());
}
}  // namespace XBundleNodeImpl

// The names stand in the order of the eContainerTypes values, from kSettings at 0 to
// kNumContainerTypes at 9, and the strip methods below follow their enum in the same way. A new
// kind has to go into the enum and the list at the same position, or values and names would drift
// apart.
XS_ENUM_TYPE(s_XBundleNodeContainerTypes, "eContainerTypes", "kSettings", "kNode", "kBitmapRes", "kMeshRes",
             "kCustomRes", "kTextRes", "kNullRes", "kGeoSetRes", "kShaderLibRes", "kNumContainerTypes")
XS_ENUM_TYPE(s_XBundleNodeStripMethods, "StripMethods", "kStripStandard", "kStripTGStripper", "k_NumStripMethods")

XS_FIELDS(XBundleProcessInfo,
          XS_PRIM(XBundleProcessInfo, m_ResourceName, "ResourceName", String),
          XS_PRIM_ARRAY(XBundleProcessInfo, m_SourceFileHashs, "SourceFileHashs", Uint8, 0x09),
          XSFromVersion(XS_PRIM_ARRAY(XBundleProcessInfo, m_ShaderLibraryHash, "ShaderLibraryHash", Uint8, 0x09), 2),
          XS_PRIM_ARRAY(XBundleProcessInfo, m_PreProcessFlags, "PreProcessFlags", Uint32, 0x09),
          XS_PRIM(XBundleProcessInfo, m_RenderFlags, "RenderFlags", Uint32),
          XS_PRIM_ARRAY(XBundleProcessInfo, m_ItemsGuid, "ItemsGuid", Uint8, 0x09),
          XS_PRIM(XBundleProcessInfo, m_DxtLevel, "DxtLevel", Uint32))
XBUNDLENODE_DEFINE(XBundleProcessInfo, XContainer, 2)

XS_FIELDS(XBundleNode,
          XS_ENUM(XBundleNode, m_Type, "Type", s_XBundleNodeContainerTypes, kNode),
          XS_PRIM(XBundleNode, m_ResourceName, "ResourceName", String),
          XSFieldSpec{"UniqueId", QEB_FIELD_OFFSET(XBundleNode, m_UniqueId), 0x08, &XBase::PointerTypeInfo::c_Instance,
                      &XSCreateField<XSFPointerDescriptor>},
          XBUNDLENODE_INT32(XBundleNode, m_BundleIndex, "BundleIndex"),
          XBUNDLENODE_INT32(XBundleNode, m_SceneIndex, "SceneIndex"),
          XS_BOOL(XBundleNode, m_InheritBundleIndex, "InheritBundleIndex"),
          XS_BOOL(XBundleNode, m_InheritSceneIndex, "InheritSceneIndex"),
          XS_PRIM(XBundleNode, m_BitmapRenderingFlags, "BitmapRenderingFlags", Uint32),
          XS_PRIM(XBundleNode, m_BitmapRenderingFlagsMask, "BitmapRenderingFlagsMask", Uint32),
          XS_PRIM(XBundleNode, m_MeshRenderingFlags, "MeshRenderingFlags", Uint32),
          XS_PRIM(XBundleNode, m_MeshRenderingFlagsMask, "MeshRenderingFlagsMask", Uint32),
          XS_PRIM_ARRAY(XBundleNode, m_PreprocessFlags, "PreprocessFlags", Uint32, 0x09),
          XS_PRIM_ARRAY(XBundleNode, m_PreprocessFlagsMask, "PreprocessFlagsMask", Uint32, 0x09),
          XS_PRIM_ARRAY(XBundleNode, m_ActiveFlag, "ActiveFlag", Uint8, 0x09),
          XSFieldSpec{"TreeViewItem", QEB_FIELD_OFFSET(XBundleNode, m_TreeViewItem), 0x08,
                      &XBase::PointerTypeInfo::c_Instance, &XSCreateField<XSFPointerDescriptor>},
          XS_BOOL(XBundleNode, m_TreeViewExpanded, "TreeViewExpanded"),
          XS_PRIM_ARRAY(XBundleNode, m_LowTimeStamps, "LowTimeStamps", Uint32, 0x09),
          XS_PRIM_ARRAY(XBundleNode, m_HighTimeStamps, "HighTimeStamps", Uint32, 0x09),
          XS_PRIM(XBundleNode, m_SaveObjectPath, "SaveObjectPath", String),
          XSFromVersion(XS_PRIM_ARRAY(XBundleNode, m_ItemsGuid, "ItemsGuid", Uint8, 0x09), 2),
          XS_TRANSIENT_REF(XBundleNode, m_ProcessInfo, "ProcessInfo", "XBundleProcessInfo"),
          XSFromVersion(XBUNDLENODE_INT32(XBundleNode, m_BaseInitCallbackFunctionIndex, "BaseInitCallbackFunctionIndex"), 3),
          XSFromVersion(XBUNDLENODE_INT32(XBundleNode, m_BaseInstanceInitCallbackFunctionIndex,
                                          "BaseInstanceInitCallbackFunctionIndex"), 3),
          XSFromVersion(XBUNDLENODE_INT32(XBundleNode, m_BaseInstanceDeleteCallbackFunctionIndex,
                                          "BaseInstanceDeleteCallbackFunctionIndex"), 4),
          XSFromVersion(XBUNDLENODE_INT32(XBundleNode, m_BaseCustomDataIndex, "BaseCustomDataIndex"), 3),
          XSFromVersion(XS_PRIM(XBundleNode, m_SubstituteImagePath, "SubstituteImagePath", String), 5))
XBUNDLENODE_DEFINE(XBundleNode, XInteriorNode, 5)

void XBundleNode::SetProcessInfo(XBundleProcessInfo* pInfo) {
  // The new record is referenced before the old one is released. If both are the same object and
  // the node holds its last reference, the reverse order would destroy it before it is stored
  // again. Null simply clears the member.
  if (pInfo) pInfo->AddRef();
  if (m_ProcessInfo) m_ProcessInfo->Release();
  m_ProcessInfo = pInfo;
}

// OutputImagePath has a table entry but no member behind it, so its text is not available from the
// node. The frame sizes are 16 bits wide in the table as in the class, and the two must be changed
// together.
XS_FIELDS(XBundleBitmapResource,
          XS_PRIM(XBundleBitmapResource, m_ImagePath, "ImagePath", String),
          XS_OBSOLETE("OutputImagePath", XSFStringDescriptor, XBase::StringTypeInfo, 2),
          XS_PRIM(XBundleBitmapResource, m_FrameWidth, "FrameWidth", Uint16),
          XS_PRIM(XBundleBitmapResource, m_FrameHeight, "FrameHeight", Uint16))
XBUNDLENODE_DEFINE(XBundleBitmapResource, XBundleNode, 2)

XString XBundleBitmapResource::GetObjectFileName() const {
  // Both flags are set, but the first alone decides: a bitmap's object name ends in ".qeb" whether
  // or not the image path has folders.
  return XBundleNodeImpl::FileNameOf(m_ImagePath, true, true);
}

// No entry is gated by a version, which fits the version 0 that the class records. The callback
// index starts at -1, meaning no entry of the callback table.
XS_FIELDS(XBundleMeshResource,
          XS_PRIM(XBundleMeshResource, m_GraphSetPath, "GraphSetPath", String),
          XS_PRIM(XBundleMeshResource, m_OutputGraphSetPath, "OutputGraphSetPath", String),
          XS_PRIM(XBundleMeshResource, m_MayaSourcePath, "MayaSourcePath", String),
          XBUNDLENODE_INT32(XBundleMeshResource, m_CallbackFunctionIndex, "CallbackFunctionIndex"))
XBUNDLENODE_DEFINE(XBundleMeshResource, XBundleNode, 0)

XString XBundleMeshResource::GetObjectFileName() const {
  // Built from the output path, whereas GetSourcePath answers with m_GraphSetPath. A path with
  // folders is expected to carry its own extension, because only a bare name receives ".qeb".
  return XBundleNodeImpl::FileNameOf(m_OutputGraphSetPath, false, true);
}

// The class records version 3, so that the delete-callback index it writes
// is read back by the same class (a version-2 record would skip it).
XS_FIELDS(XBundleCustomResource,
          XBUNDLENODE_INT32(XBundleCustomResource, m_InitCallbackFunctionIndex, "InitCallbackFunctionIndex"),
          XBUNDLENODE_INT32(XBundleCustomResource, m_InstanceInitCallbackFunctionIndex,
                            "InstanceInitCallbackFunctionIndex"),
          XSFromVersion(XBUNDLENODE_INT32(XBundleCustomResource, m_InstanceDeleteCallbackFunctionIndex,
                                          "InstanceDeleteCallbackFunctionIndex"), 3),
          XBUNDLENODE_INT32(XBundleCustomResource, m_CustomDataIndex, "CustomDataIndex"))
XBUNDLENODE_DEFINE(XBundleCustomResource, XBundleNode, 3)

XString XBundleCustomResource::GetObjectFileName() const {
  // This kind has no path of its own, so the resource name serves. It is not passed through the
  // helpers: slashes stay as they are, and an empty name gives ".qeb".
  return XString((std::string(m_ResourceName.c_str()) + ".qeb").c_str());
}

// The shadow offsets have no explicit default in the table, while the members start at 0.
XS_FIELDS(XBundleTextResource,
          XS_PRIM(XBundleTextResource, m_FontPath, "FontPath", String),
          XS_PRIM(XBundleTextResource, m_ShadowOffsetX, "ShadowOffsetX", Float32),
          XS_PRIM(XBundleTextResource, m_ShadowOffsetY, "ShadowOffsetY", Float32))
XBUNDLENODE_DEFINE(XBundleTextResource, XBundleNode, 0)

XString XBundleTextResource::GetObjectFileName() const { return XBundleNodeImpl::FileNameOf(m_FontPath, false, true); }

// The kind adds nothing to store, yet the field macro is still needed, because the class record
// takes the address of a RegisterFields function for every class. Its object file name stays the
// empty text of XBundleNode.
XS_NO_FIELDS(XBundleNullResource)
XBUNDLENODE_DEFINE(XBundleNullResource, XBundleNode, 0)

XS_FIELDS(XBundleGeometrySetResource, XS_PRIM(XBundleGeometrySetResource, m_GraphSetPath, "GraphSetPath", String))
XBUNDLENODE_DEFINE(XBundleGeometrySetResource, XBundleNode, 0)

XString XBundleGeometrySetResource::GetObjectFileName() const {
  // The whole path is the answer, not just its last part: "sets/a.x" becomes "sets\a.x", with no
  // ".qeb" added.
  return XBundleNodeImpl::BackslashedPath(m_GraphSetPath);
}

// The path is the only field of its own; name, flags and indices come from the table of the base
// class XBundleNode.
XS_FIELDS(XBundleShaderLibResource, XS_PRIM(XBundleShaderLibResource, m_ShaderLibPath, "ShaderLibPath", String))
XBUNDLENODE_DEFINE(XBundleShaderLibResource, XBundleNode, 0)

XString XBundleShaderLibResource::GetObjectFileName() const {
  // Folders are kept here as well, so callers get a path rather than a bare file name.
  return XBundleNodeImpl::BackslashedPath(m_ShaderLibPath);
}

// The defaults given here (48 for the vertex buffer size, 350, 660 and 2000 for the LOD values, 1
// for several switches) repeat the member initialisers in the class, and both places must change
// together. Otherwise a new object and one read through the table could start from different
// values. The version gates run up to 7, the version the class records. A new field needs a higher
// gate and a class version raised to match, since a record with a lower version skips the field
// when it is read.
XS_FIELDS(XBundlerProjectSettings,
          XS_PRIM_ARRAY(XBundlerProjectSettings, m_SKUNames, "SKUNames", String, 0x09),
          XS_OBSOLETE("ActiveSKU", XSFUint32Descriptor, XBase::Uint32TypeInfo, 4),
          XS_PRIM(XBundlerProjectSettings, m_DefaultPreprocessFlags, "DefaultPreprocessFlags", Uint32),
          XS_PRIM(XBundlerProjectSettings, m_DefaultPreprocessFlagsMask, "DefaultPreprocessFlagsMask", Uint32),
          XS_PRIM(XBundlerProjectSettings, m_DefaultBitmapRenderFlags, "DefaultBitmapRenderFlags", Uint32),
          XS_PRIM(XBundlerProjectSettings, m_DefaultBitmapRenderFlagsMask, "DefaultBitmapRenderFlagsMask", Uint32),
          XS_PRIM(XBundlerProjectSettings, m_DefaultMeshRenderFlags, "DefaultMeshRenderFlags", Uint32),
          XS_PRIM(XBundlerProjectSettings, m_DefaultMeshRenderFlagsMask, "DefaultMeshRenderFlagsMask", Uint32),
          XBUNDLENODE_INT32(XBundlerProjectSettings, m_DefaultBundleIndex, "DefaultBundleIndex"),
          XBUNDLENODE_INT32(XBundlerProjectSettings, m_DefaultSceneIndex, "DefaultSceneIndex"),
          XSFromVersion(XS_PRIM(XBundlerProjectSettings, m_ProjectEnvironmentVariable, "ProjectEnvironmentVariable",
                                String), 2),
          XS_PRIM(XBundlerProjectSettings, m_ProjectRootPath, "ProjectRootPath", String),
          XSFromVersion(XS_PRIM(XBundlerProjectSettings, m_SourcePath, "SourcePath", String), 2),
          XS_PRIM_ARRAY(XBundlerProjectSettings, m_ProcessedRootPaths, "ProcessedRootPaths", String, 0x09),
          XS_PRIM_ARRAY(XBundlerProjectSettings, m_BundlesTargetPaths, "BundlesTargetPaths", String, 0x09),
          XS_PRIM(XBundlerProjectSettings, m_PostBundleBatchFile, "PostBundleBatchFile", String),
          XSFromVersion(XS_PRIM_ARRAY(XBundlerProjectSettings, m_SaveObjectPaths, "SaveObjectPaths", String, 0x09), 3),
          XSWithDefault(XS_PRIM(XBundlerProjectSettings, m_VertexBufferSize, "VertexBufferSize", Uint32), 48),
          XS_ENUM(XBundlerProjectSettings, m_StripMethod, "StripMethod", s_XBundleNodeStripMethods, kStripStandard),
          XSWithDefault(XS_BOOL(XBundlerProjectSettings, m_BuildSingleStrip, "BuildSingleStrip"), 1),
          XSWithDefault(XS_BOOL(XBundlerProjectSettings, m_RemoveDuplicateShaders, "RemoveDuplicateShaders"), 1),
          XSFromVersion(XSWithDefault(XS_BOOL(XBundlerProjectSettings, m_LODOverride, "LODOverride"), 1), 5),
          XSWithDefault(XS_PRIM(XBundlerProjectSettings, m_LOD_High, "LOD_High", Uint32), 350),
          XSWithDefault(XS_PRIM(XBundlerProjectSettings, m_LOD_Medium, "LOD_Medium", Uint32), 660),
          XSWithDefault(XS_PRIM(XBundlerProjectSettings, m_LOD_Low, "LOD_Low", Uint32), 2000),
          XS_BOOL(XBundlerProjectSettings, m_ForceRePostProcess, "ForceRePostProcess"),
          XSFromVersion(XS_PRIM(XBundlerProjectSettings, m_ProjectArtEnvironmentVariable,
                                "ProjectArtEnvironmentVariable", String), 6),
          XSFromVersion(XS_PRIM(XBundlerProjectSettings, m_DxtLevel, "DxtLevel", Uint32), 7))
XBUNDLENODE_DEFINE(XBundlerProjectSettings, XInteriorNode, 7)

XS_FIELDS(XBundleProcessInfos,
          XS_REF_ARRAY(XBundleProcessInfos, m_ProcessInfos, "ProcessInfos", "XBundleProcessInfo"),
          XS_PRIM(XBundleProcessInfos, m_BundlerVersionNumber, "BundlerVersionNumber", Float32))
XBUNDLENODE_DEFINE(XBundleProcessInfos, XInteriorNode, 0)

XS_FIELDS(XBundleStringTables,
          XS_PRIM_ARRAY(XBundleStringTables, m_BundleNames, "BundleNames", String, 0x09),
          XS_PRIM_ARRAY(XBundleStringTables, m_SceneNames, "SceneNames", String, 0x09),
          XS_PRIM_ARRAY(XBundleStringTables, m_CallbackFunctions, "CallbackFunctions", String, 0x09),
          XS_PRIM_ARRAY(XBundleStringTables, m_CustomData, "CustomData", String, 0x09))
XBUNDLENODE_DEFINE(XBundleStringTables, XInteriorNode, 0)

std::vector<uint8_t> XBundleNode::WriteAsProject() {
  QebPtr<IXMemoryMappedStream> pStream;
  // Attach takes over the reference that the create call returns, so the smart pointer's release
  // is the only one needed.
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
  // Every failure ends in an empty vector, so callers test for emptiness and get no error code.
  if (!pStream || !pWriter) return {};
  pWriter->SetStream(pStream);
  // The cast goes through XContainer first, which fixes the base by which the node is seen as
  // IXSerializable. The object is written under the name "QebBundlerDoc", which makes this node
  // the document's root.
  const HRESULT hr = pWriter->WriteObject(static_cast<IXSerializable*>(static_cast<XContainer*>(this)), "QebBundlerDoc");
  // The writer lets go of the stream before the result is tested, so this happens after a failed
  // write too, and before the bytes are taken.
  pWriter->SetStream(nullptr);
  if (FAILED(hr)) return {};
  return QebMemoryStreamBytes(pStream);
}

// A table that was never filled is a null pointer and counts as empty, which spares Entry and
// AppendText a null test of their own.
uint32_t XBundleStringTables::Count(const QebArray* pTable) { return pTable ? pTable->GetElementCount() : 0u; }

XString XBundleStringTables::Entry(const QebArray* pTable, uint32_t i) {
  // Also catches unset indices: -1 passed as uint32_t is 4294967295, beyond the end of any table,
  // so it gives the empty text. A null table has count 0 and never reaches GetElements.
  if (i >= Count(pTable)) return XString();
  return reinterpret_cast<const XString*>(pTable->GetElements())[i];
}

void XBundleStringTables::AppendText(QebArray*& rMember, const char* pszText) {
  // The old count is read before the resize because it is also the index of the new entry: a table
  // of three grows to four and the text goes to index 3. The member is passed by reference so that
  // Resize can replace the pointer, including a null one on the first append.
  const uint32_t n = Count(rMember);
  uint8_t* pItems = XMFImpl::Resize(&rMember, n + 1, sizeof(XString), 0);
  // When Resize yields no storage the text is dropped without a report; callers who need to know
  // can compare Count before and after. A null text is stored as an empty entry, so it still takes
  // up an index.
  if (pItems) reinterpret_cast<XString*>(pItems)[n] = pszText ? pszText : "";
}

#undef XBUNDLENODE_DEFINE
#undef XBUNDLENODE_INT32
