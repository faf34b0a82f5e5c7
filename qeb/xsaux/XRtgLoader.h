// XRtgLoader reads an RTG file (a modelling tool's line-oriented text
// export: header, export options, materials, a node hierarchy with
// transforms, polygon objects) into a graph set holding one graph named
// "geometry": groups for the hierarchy, transforms as their cores and, under
// each object's node, one shape per geometry the mesh builder makes of its
// polygons. Text that does not parse, or that breaks a limit of the format,
// throws XRtgLoader::RTGException naming the line; nothing is written
// outside what the file declared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class IXGraphSet;
class IXStream;
class XBlendModeGL;
class XGroup;
class XInteriorNode;
class XMaterial;
class XMeshBuilder;
class XNode;
class XOglTextureMap;
class XSearchAction;
class XZBufferWriteEnable;

inline constexpr GUID CLSID_XRtgLoader = {
    0xB4789C3F, 0x77A9, 0x4625, {0xA5, 0xA1, 0xAB, 0xC3, 0x16, 0x19, 0x64, 0x62}};
inline constexpr GUID IID_IXGeometryLoader = {
    0xF5855FE7, 0xA923, 0x4AA4, {0x82, 0xA6, 0x18, 0x8F, 0x8A, 0x11, 0xB0, 0xCD}};
inline constexpr GUID IID_IXRtgLoader = {
    0x177CAC0C, 0xC887, 0x463E, {0x91, 0x2C, 0xAB, 0x3E, 0x07, 0xA8, 0xB8, 0x4E}};
// The kind of the graph that Load stores.
inline constexpr GUID GUID_RtgGeometry = {
    0xE4DBE66A, 0x86FA, 0x456B, {0xA7, 0x3F, 0xF9, 0x13, 0x0E, 0x12, 0xDF, 0xEB}};

class IXGeometryLoader : public IXTypedObject {
 public:
  // Reads the whole stream; the graph set (one reference) goes to
  // *ppGraphSet. Throws XRtgLoader::RTGException for text that does not parse.
  virtual HRESULT Load(IXStream* pStream, void* pIgnored, IXGraphSet** ppGraphSet) = 0;
};

class IXRtgLoader : public IXGeometryLoader {
 public:
  virtual HRESULT SetKeepTexturePaths(bool bOn) = 0;
  virtual HRESULT SetResolveTextures(bool bOn) = 0;
  virtual QebClass* GetLoaderClass() = 0;
};

class XRtgLoader : public QebObject<IXRtgLoader, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XRtgLoader)
  QEB_BEGIN_INTERFACE_MAP(XRtgLoader)
  QEB_INTERFACE_ENTRY(IID_IXRtgLoader, IXRtgLoader)
  QEB_INTERFACE_ENTRY(IID_IXGeometryLoader, IXRtgLoader)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXRtgLoader)
  QEB_END_INTERFACE_MAP()

 public:
  class RTGException {
   public:
    RTGException(int32_t iLine, const char* pszMessage);
    int32_t m_iLine;
    const char* m_pszLabel = "RTG File";
    std::string m_strMessage;
    char m_szText[128];  // "%s(%d) : Exception: %s\n"
  };

  // The largest stream read: RTG files are hand-sized exports.
  static constexpr uint32_t kMaxStreamBytes = 64u << 20;
  static constexpr uint32_t kLineLength = 255;
  static constexpr uint32_t kMaxCorners = 128;
  static constexpr uint32_t kMaxMaterialIndex = 65535;
  static constexpr uint32_t kMaxDepth = 256;

  XRtgLoader() = default;
  ~XRtgLoader() override;

  HRESULT Load(IXStream* pStream, void* pIgnored, IXGraphSet** ppGraphSet) override;
  HRESULT SetKeepTexturePaths(bool bOn) override {
    m_bKeepTexturePaths = bOn;
    return S_OK;
  }
  HRESULT SetResolveTextures(bool bOn) override {
    m_bResolveTextures = bOn;
    return S_OK;
  }
  QebClass* GetLoaderClass() override { return &c_class; }

  // The export options, by the order of their keywords.
  enum Option : uint32_t {
    kVertNorms, kVertColors, kTexCoords, kPolyNorms, kHierarchy, kLocal,
    kIndexCounters, kMaterials, kAnimation, kAllNodes, kDecomp, kDegrees, kOptionCount
  };
  bool GetOption(Option e) const { return m_abOptions[e]; }

 private:
  struct Material {
    XOglTextureMap* pTextureMap = nullptr;  // counted
    XMaterial* pMaterial = nullptr;         // counted
    XString name;
    XString textureName;  // the texture file's name as the map names it
    float fOpacity = 1.0f;
  };
  struct TransformRecord {
    float aRows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    float aTranslation[3] = {};
    float aRotation[3] = {};
    float aScale[3] = {1.0f, 1.0f, 1.0f};
    float aRotatePivot[3] = {};
    float aScalePivot[3] = {};
    bool bRows = false;  // an "ltm" line gave the rows
  };

  [[noreturn]] void Fail(const char* pszMessage) const;
  bool ReadLine();  // false at the end of the stream
  void ReadLineOrFail();
  const char* NextToken();
  const char* NeedToken();
  float NeedFloat();
  int64_t NeedInt();
  uint32_t NeedCount();

  void ResetLoad();
  void ReadMaterials();
  Material& CurrentMaterial();
  void TextureFile(const char* pszPath);
  void ReadHierarchy(uint32_t uCount);
  void ReadNodeBlock(XGroup* pNode);
  void ReadObject(const char* pszName);
  void ReleaseAll();

  // The stream's text and the reading position.
  std::string m_Text;
  size_t m_uPos = 0;
  int32_t m_iLine = 0;
  char m_szLine[kLineLength + 1] = {};
  std::vector<const char*> m_Tokens;
  size_t m_uToken = 0;
  std::vector<char> m_Storage;

  bool m_bUseTextures = true;
  bool m_bUseNormals = true;
  bool m_bUseVertexColors = true;
  bool m_bKeepTexturePaths = false;
  bool m_bResolveTextures = false;
  bool m_abOptions[kOptionCount] = {};
  int32_t m_iObjectCount = 0;
  int32_t m_iMaterialCount = 0;
  int32_t m_iCurrentMaterial = -1;
  std::vector<Material> m_Materials;

  XInteriorNode* m_pRoot = nullptr;  // counted
  std::vector<XInteriorNode*> m_Levels;  // not counted: the graph holds them
  uint32_t m_uDepthOffset = 0;
  uint32_t m_uNodeCount = 0;

  XBlendModeGL* m_pAlphaBlend = nullptr;     // counted
  XBlendModeGL* m_pAdditiveBlend = nullptr;  // counted
  XZBufferWriteEnable* m_pDepthWriteOff = nullptr;  // counted
};
