// The bundler's object model: a tree of bundle nodes that says, for every
// source asset, what kind of resource it becomes, into which bundle and
// scene it goes and with which flags and named callbacks; the project's
// settings and process records; and the string tables (bundle, scene,
// callback and custom-data names) that bundle data refers to by index. The
// running game reads the string tables at start-up and, in dynamic-loading
// mode, the project document. All of them are stored field by field.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XNode.h"

class QebArray;

inline constexpr GUID CLSID_XBundleNode = {0x66AB774E, 0xFB17, 0x455E, {0x87, 0xDA, 0xBD, 0x9F, 0xF3, 0x2C, 0xCF, 0xD6}};
inline constexpr GUID CLSID_XBundleBitmapResource = {
    0x451AA579, 0xBFC0, 0x4F3A, {0x9D, 0xEC, 0x0D, 0x88, 0xF4, 0x2A, 0x62, 0xA8}};
inline constexpr GUID CLSID_XBundleMeshResource = {
    0x157227C3, 0x799F, 0x4A07, {0xAB, 0xE7, 0x7F, 0x5A, 0xDC, 0x17, 0x8B, 0x4B}};
inline constexpr GUID CLSID_XBundleCustomResource = {
    0x8A571466, 0x7557, 0x4558, {0xBB, 0xB8, 0xCC, 0x46, 0xEA, 0xA7, 0x28, 0x1A}};
inline constexpr GUID CLSID_XBundleTextResource = {
    0xE3492D99, 0xFD62, 0x4AEC, {0x89, 0x72, 0x08, 0x8F, 0xA3, 0xEB, 0x34, 0x2A}};
inline constexpr GUID CLSID_XBundleNullResource = {
    0x13DEAD6C, 0x84DF, 0x4FAD, {0xB2, 0xDC, 0xA6, 0x4B, 0x76, 0x1B, 0x0C, 0x9C}};
inline constexpr GUID CLSID_XBundleGeometrySetResource = {
    0x6171C442, 0xC062, 0x4DBF, {0xB1, 0x25, 0x80, 0xD7, 0x70, 0x09, 0x79, 0x0C}};
inline constexpr GUID CLSID_XBundleShaderLibResource = {
    0x57BC7E81, 0x2234, 0x4150, {0x9E, 0x07, 0xB1, 0xC7, 0x1C, 0xC9, 0xE5, 0x69}};
inline constexpr GUID CLSID_XBundlerProjectSettings = {
    0x73BE0D0A, 0xAEF4, 0x4E6A, {0xAF, 0x5F, 0xC7, 0x32, 0x9F, 0xC5, 0xF7, 0x2E}};
inline constexpr GUID CLSID_XBundleProcessInfos = {
    0xC6FCA7BE, 0x8BF5, 0x4643, {0x8D, 0xA2, 0x12, 0x45, 0xD4, 0x9A, 0xB5, 0x19}};
inline constexpr GUID CLSID_XBundleProcessInfo = {
    0xA902804C, 0x1F88, 0x4CC5, {0xA2, 0x49, 0x0E, 0xC4, 0xF6, 0x69, 0xB2, 0x7A}};
inline constexpr GUID CLSID_XBundleStringTables = {
    0x4DBF3F94, 0x6613, 0x42E6, {0x9D, 0x1E, 0xD2, 0x1A, 0xCB, 0x0C, 0x65, 0xAC}};
// The graph-set item type under which the string tables are stored.
inline constexpr GUID GUID_BundleStringTables = {
    0x856168EF, 0xD8F9, 0x436E, {0x8F, 0x6B, 0x0B, 0x91, 0xF9, 0x26, 0xA9, 0xA4}};

enum eContainerTypes : int32_t {
  kSettings = 0,
  kNode = 1,
  kBitmapRes = 2,
  kMeshRes = 3,
  kCustomRes = 4,
  kTextRes = 5,
  kNullRes = 6,
  kGeoSetRes = 7,
  kShaderLibRes = 8,
  kNumContainerTypes = 9,
};

enum StripMethods : int32_t { kStripStandard = 0, kStripTGStripper = 1, k_NumStripMethods = 2 };

class XBundleProcessInfo : public XContainer {
  XCTR_DECLARE_CONTAINER(XBundleProcessInfo)
 public:
  XString m_ResourceName;
  QebArray* m_SourceFileHashs = nullptr;
  QebArray* m_ShaderLibraryHash = nullptr;
  QebArray* m_PreProcessFlags = nullptr;
  uint32_t m_RenderFlags = 0;
  QebArray* m_ItemsGuid = nullptr;
  uint32_t m_DxtLevel = 0;
};

class XBundleNode : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBundleNode)
 public:
  XBundleNode() { m_Type = kNode; }

  // The source asset's path; "" for kinds without one.
  virtual XString GetSourcePath() const { return XString(); }
  // The file name of the entry's processed object ("" for kinds that make
  // none).
  virtual XString GetObjectFileName() const { return XString(); }
  virtual uint32_t GetRenderFlags() const { return 0; }

  // Keeps one reference on the record and drops the previous one.
  void SetProcessInfo(XBundleProcessInfo* pInfo);
  // This node as the root of a bundler project document: an XML object
  // stream of the object "QebBundlerDoc" (empty when it cannot be written).
  std::vector<uint8_t> WriteAsProject();
  int32_t GetBundleIndex() const { return m_BundleIndex; }

  int32_t m_Type = kNode;
  XString m_ResourceName;
  void* m_UniqueId = nullptr;  // editor handle, never a reference
  int32_t m_BundleIndex = -1;
  int32_t m_SceneIndex = -1;
  uint8_t m_InheritBundleIndex = 0;
  uint8_t m_InheritSceneIndex = 0;
  uint32_t m_BitmapRenderingFlags = 0;
  uint32_t m_BitmapRenderingFlagsMask = 0;
  uint32_t m_MeshRenderingFlags = 0;
  uint32_t m_MeshRenderingFlagsMask = 0;
  QebArray* m_PreprocessFlags = nullptr;
  QebArray* m_PreprocessFlagsMask = nullptr;
  QebArray* m_ActiveFlag = nullptr;
  void* m_TreeViewItem = nullptr;  // editor handle, never a reference
  uint8_t m_TreeViewExpanded = 0;
  QebArray* m_LowTimeStamps = nullptr;
  QebArray* m_HighTimeStamps = nullptr;
  XString m_SaveObjectPath;
  QebArray* m_ItemsGuid = nullptr;
  XContainer* m_ProcessInfo = nullptr;  // run time only
  int32_t m_BaseInitCallbackFunctionIndex = -1;
  int32_t m_BaseInstanceInitCallbackFunctionIndex = -1;
  int32_t m_BaseInstanceDeleteCallbackFunctionIndex = -1;
  int32_t m_BaseCustomDataIndex = -1;
  XString m_SubstituteImagePath;
};

class XBundleBitmapResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleBitmapResource)
 public:
  XBundleBitmapResource() { m_Type = kBitmapRes; }
  XString GetSourcePath() const override { return m_ImagePath; }
  XString GetObjectFileName() const override;
  uint32_t GetRenderFlags() const override { return m_BitmapRenderingFlags; }

  XString m_ImagePath;
  uint16_t m_FrameWidth = 0;
  uint16_t m_FrameHeight = 0;
};

class XBundleMeshResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleMeshResource)
 public:
  XBundleMeshResource() { m_Type = kMeshRes; }
  XString GetSourcePath() const override { return m_GraphSetPath; }
  XString GetObjectFileName() const override;
  uint32_t GetRenderFlags() const override { return m_MeshRenderingFlags; }

  XString m_GraphSetPath;
  XString m_OutputGraphSetPath;
  XString m_MayaSourcePath;
  int32_t m_CallbackFunctionIndex = -1;
};

class XBundleCustomResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleCustomResource)
 public:
  XBundleCustomResource() { m_Type = kCustomRes; }
  XString GetObjectFileName() const override;

  int32_t m_InitCallbackFunctionIndex = -1;
  int32_t m_InstanceInitCallbackFunctionIndex = -1;
  int32_t m_InstanceDeleteCallbackFunctionIndex = -1;
  int32_t m_CustomDataIndex = -1;
};

class XBundleTextResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleTextResource)
 public:
  XBundleTextResource() { m_Type = kTextRes; }
  XString GetSourcePath() const override { return m_FontPath; }
  XString GetObjectFileName() const override;

  XString m_FontPath;
  float m_ShadowOffsetX = 0.0f;
  float m_ShadowOffsetY = 0.0f;
};

class XBundleNullResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleNullResource)
 public:
  XBundleNullResource() { m_Type = kNullRes; }
};

class XBundleGeometrySetResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleGeometrySetResource)
 public:
  XBundleGeometrySetResource() { m_Type = kGeoSetRes; }
  XString GetSourcePath() const override { return m_GraphSetPath; }
  XString GetObjectFileName() const override;

  XString m_GraphSetPath;
};

class XBundleShaderLibResource : public XBundleNode {
  XCTR_DECLARE_CONTAINER(XBundleShaderLibResource)
 public:
  XBundleShaderLibResource() { m_Type = kShaderLibRes; }
  XString GetSourcePath() const override { return m_ShaderLibPath; }
  XString GetObjectFileName() const override;

  XString m_ShaderLibPath;
};

class XBundlerProjectSettings : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBundlerProjectSettings)
 public:
  QebArray* m_SKUNames = nullptr;
  uint32_t m_DefaultPreprocessFlags = 0;
  uint32_t m_DefaultPreprocessFlagsMask = 0;
  uint32_t m_DefaultBitmapRenderFlags = 0;
  uint32_t m_DefaultBitmapRenderFlagsMask = 0;
  uint32_t m_DefaultMeshRenderFlags = 0;
  uint32_t m_DefaultMeshRenderFlagsMask = 0;
  int32_t m_DefaultBundleIndex = -1;
  int32_t m_DefaultSceneIndex = -1;
  XString m_ProjectEnvironmentVariable;
  XString m_ProjectRootPath;
  XString m_SourcePath;
  QebArray* m_ProcessedRootPaths = nullptr;
  QebArray* m_BundlesTargetPaths = nullptr;
  XString m_PostBundleBatchFile;
  QebArray* m_SaveObjectPaths = nullptr;
  uint32_t m_VertexBufferSize = 48;
  int32_t m_StripMethod = kStripStandard;
  uint8_t m_BuildSingleStrip = 1;
  uint8_t m_RemoveDuplicateShaders = 1;
  uint8_t m_LODOverride = 1;
  uint32_t m_LOD_High = 350;
  uint32_t m_LOD_Medium = 660;
  uint32_t m_LOD_Low = 2000;
  uint8_t m_ForceRePostProcess = 0;
  XString m_ProjectArtEnvironmentVariable;
  uint32_t m_DxtLevel = 0;
};

class XBundleProcessInfos : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBundleProcessInfos)
 public:
  QebArray* m_ProcessInfos = nullptr;
  float m_BundlerVersionNumber = 0.0f;
};

class XBundleStringTables : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBundleStringTables)
 public:
  // Entry i of a table (the empty text past its end).
  static XString Entry(const QebArray* pTable, uint32_t i);
  static uint32_t Count(const QebArray* pTable);
  // Appends a text to a table (tools and tests).
  void Append(QebArray* XBundleStringTables::*pTable, const char* pszText) { AppendText(this->*pTable, pszText); }
  // Appends a text to any array of texts (the tables, the project
  // settings' SKU names and paths).
  static void AppendText(QebArray*& rTable, const char* pszText);

  QebArray* m_BundleNames = nullptr;
  QebArray* m_SceneNames = nullptr;
  QebArray* m_CallbackFunctions = nullptr;
  QebArray* m_CustomData = nullptr;
};
