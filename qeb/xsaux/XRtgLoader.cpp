/*
 * Parses a line-based text scene into a scene graph and hands its root out in a graph set.
 * ReadLine cuts the text into tokens that live in one shared line buffer, and the section readers
 * pull them out through NextToken and the Need methods. Order in the text matters: options steer
 * the sections after them, the hierarchy makes the nodes that objects look up by name, and an
 * object takes its opacity, texture and shader name from the current material. Malformed text
 * leaves Load as a thrown RTGException, not as a failing HRESULT.
 */
#include "qeb/xsaux/XRtgLoader.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XMeshBuilder.h"
#include "qeb/xsaux/XSAuxTextureSlot.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XRtgLoaderInfo = {
    "XRtgLoader", 0, sizeof(XRtgLoader), &CLSID_XRtgLoader, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
QebClass XRtgLoader::c_class(&s_XRtgLoaderInfo, &XRtgLoader::c_class, &QebCreateTracked<XRtgLoader>,
                             kCategoryObject, nullptr);

namespace {

const char* const kParseError = "Parse error";
const char* const kParseErrorBang = "Parse error!";

// Appends through the field offset, so the child list is changed by the generic field code.
// Callers that created the child release their own reference afterwards; the parent's list then
// keeps it alive.
void XRtgAppendChild(XInteriorNode* pParent, XNode* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pChild)));
}

// Case-sensitive. The length test comes first so that the pointer never starts before the text:
// "MainTubeFloor" (13) against "TubeFloor" (9) compares from offset 4.
bool XRtgEndsWith(const char* pszText, const char* pszEnd) {
  const size_t n = std::strlen(pszText);
  const size_t m = std::strlen(pszEnd);
  return n >= m && std::strcmp(pszText + n - m, pszEnd) == 0;
}

}  // namespace

// Builds the printable text at once, while the line number and message are at hand. A text too
// long for m_szText is cut by snprintf, which still terminates it.
XRtgLoader::RTGException::RTGException(int32_t iLine, const char* pszMessage)
    : m_iLine(iLine), m_strMessage(pszMessage) {
  std::snprintf(m_szText, sizeof(m_szText), "%s(%d) : Exception: %s\n", m_pszLabel, m_iLine, pszMessage);
}

XRtgLoader::~XRtgLoader() { ReleaseAll(); }

// Drops the references kept between calls. m_Levels holds plain pointers into the graph under
// m_pRoot, so it is emptied together with the root. A second call finds null pointers and empty
// lists.
void XRtgLoader::ReleaseAll() {
  for (Material& m : m_Materials) {
    XSAuxHold(m.pTextureMap, static_cast<XOglTextureMap*>(nullptr));
    XSAuxHold(m.pMaterial, static_cast<XMaterial*>(nullptr));
  }
  m_Materials.clear();
  XSAuxHold(m_pAlphaBlend, static_cast<XBlendModeGL*>(nullptr));
  XSAuxHold(m_pAdditiveBlend, static_cast<XBlendModeGL*>(nullptr));
  XSAuxHold(m_pDepthWriteOff, static_cast<XZBufferWriteEnable*>(nullptr));
  XSAuxHold(m_pRoot, static_cast<XInteriorNode*>(nullptr));
  m_Levels.clear();
}

// Does not return. The exception carries the number of the line read last, or 0 when no line has
// been read yet. Code that holds a raw reference must release it, or guard it with a destructor,
// before coming here.
void XRtgLoader::Fail(const char* pszMessage) const { throw RTGException(m_iLine, pszMessage); }

// ---------------------------------------------------------------------------
// Lines and tokens
// ---------------------------------------------------------------------------

bool XRtgLoader::ReadLine() {
  // False means the end of the text; the previous line's tokens are then left as they were.
  if (m_uPos >= m_Text.size()) return false;
  // A line is at most 255 bytes; a longer one is taken in pieces.
  size_t uTake = m_Text.size() - m_uPos;
  if (uTake > kLineLength) uTake = kLineLength;
  size_t uLength = uTake;
  size_t uNext = m_uPos + uTake;
  // The search stays within the piece taken. Without a newline there, the piece ends at
  // kLineLength bytes or at the end of the text, and the next call goes on from that point.
  const void* pNewline = std::memchr(m_Text.data() + m_uPos, '\n', uTake);
  if (pNewline != nullptr) {
    uLength = static_cast<size_t>(static_cast<const char*>(pNewline) - (m_Text.data() + m_uPos));
    uNext = m_uPos + uLength + 1;
    // Drops the CR of a CRLF ending. For "OBJECT_END\r\n" uLength goes from 11 to 10, while uNext
    // still steps over 12 bytes.
    if (uLength > 0 && m_Text[m_uPos + uLength - 1] == '\r') --uLength;
  }
  std::memcpy(m_szLine, m_Text.data() + m_uPos, uLength);
  m_szLine[uLength] = '\0';
  m_uPos = uNext;
  ++m_iLine;
  // Split the line in place; a NUL byte in the text ends the line there.
  m_Tokens.clear();
  m_uToken = 0;
  char* p = m_szLine;
  // Blanks are overwritten with NUL, which ends the token before them. m_Tokens therefore points
  // into m_szLine, and a token is valid until the next ReadLine: use or copy it before reading on.
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') *p++ = '\0';
    if (*p == '\0') break;
    m_Tokens.push_back(p);
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
  }
  return true;
}

// The next line that holds a token; the end of the stream inside a block
// is a truncated file.
void XRtgLoader::ReadLineOrFail() {
  // On return there is at least one token, which is why callers compare the result of their first
  // NextToken without a null check.
  do {
    if (!ReadLine()) Fail(kParseError);
  } while (m_Tokens.empty());
}

// Returns null at the end of the line and never moves to the next one, so an entry cannot run over
// its line.
const char* XRtgLoader::NextToken() { return m_uToken < m_Tokens.size() ? m_Tokens[m_uToken++] : nullptr; }

const char* XRtgLoader::NeedToken() {
  const char* szToken = NextToken();
  if (szToken == nullptr) Fail(kParseError);
  return szToken;
}

// The number must fill the whole token: "1.5" passes, "1.5x" and "+1.5" fail, since from_chars
// takes no leading plus sign. The result does not depend on the locale.
float XRtgLoader::NeedFloat() {
  const char* szToken = NextToken();
  QEB_ASSERT(szToken);
  if (szToken == nullptr) Fail(kParseError);
  float f = 0.0f;
  const char* pEnd = szToken + std::strlen(szToken);
  const auto [p, ec] = std::from_chars(szToken, pEnd, f);
  if (ec != std::errc() || p != pEnd) Fail(kParseError);
  return f;
}

// Reads 64 bits so that callers can test the range, negative values included, before they narrow
// the number to an index or count.
int64_t XRtgLoader::NeedInt() {
  const char* szToken = NeedToken();
  int64_t i = 0;
  const char* pEnd = szToken + std::strlen(szToken);
  const auto [p, ec] = std::from_chars(szToken, pEnd, i);
  if (ec != std::errc() || p != pEnd) Fail(kParseError);
  return i;
}

// A count of entries that each take a line of their own: at most the bytes
// left, so that a claimed count cannot make a large allocation.
uint32_t XRtgLoader::NeedCount() {
  const int64_t i = NeedInt();
  // ReadLine keeps m_uPos at or below the text size, so the subtraction cannot wrap.
  if (i < 0 || static_cast<uint64_t>(i) > m_Text.size() - m_uPos) Fail(kParseError);
  return static_cast<uint32_t>(i);
}

// ---------------------------------------------------------------------------
// Load
// ---------------------------------------------------------------------------

void XRtgLoader::ResetLoad() {
  for (bool& b : m_abOptions) b = false;
  for (Material& m : m_Materials) {
    XSAuxHold(m.pTextureMap, static_cast<XOglTextureMap*>(nullptr));
    XSAuxHold(m.pMaterial, static_cast<XMaterial*>(nullptr));
  }
  m_Materials.clear();
  m_iCurrentMaterial = -1;
  m_uNodeCount = 0;
  m_uDepthOffset = 0;
  m_iLine = 0;
  m_uPos = 0;
  // One file per loader: a second load starts a graph of its own.
  XSAuxHold(m_pRoot, static_cast<XInteriorNode*>(nullptr));
  m_Levels.clear();
  // These three attributes are created once per load and shared by the shaders that need them, so
  // a change to one shows in all those shaders.
  XBlendModeGL* pAlpha = XSNewContainer<XBlendModeGL>();
  pAlpha->m_SourceFactor = kBlendFactorSrcAlpha;
  pAlpha->m_DestFactor = kBlendFactorOneMinusSrcAlpha;
  pAlpha->SetChanged();
  XBlendModeGL* pAdditive = XSNewContainer<XBlendModeGL>();
  pAdditive->m_SourceFactor = kBlendFactorOne;
  pAdditive->m_DestFactor = kBlendFactorOne;
  pAdditive->SetChanged();
  XZBufferWriteEnable* pDepth = XSNewContainer<XZBufferWriteEnable>();
  pDepth->m_Enable = 0;
  pDepth->SetChanged();
  XSAuxHold(m_pAlphaBlend, pAlpha);
  XSAuxHold(m_pAdditiveBlend, pAdditive);
  XSAuxHold(m_pDepthWriteOff, pDepth);
  // The members hold references of their own by now, so the creation references are given up.
  pAlpha->Release();
  pAdditive->Release();
  pDepth->Release();
}

// Starts at the stream's current position, not at its beginning. On success the caller owns one
// reference to the graph set; the loader keeps its own reference to the root until the next load
// or its destruction.
HRESULT XRtgLoader::Load(IXStream* pStream, void*, IXGraphSet** ppGraphSet) {
  // The out pointer is cleared before parsing starts, so the caller finds null there when the
  // parse throws.
  if (pStream == nullptr || ppGraphSet == nullptr) return E_INVALIDARG;
  *ppGraphSet = nullptr;
  uint32_t uStart = 0;
  HRESULT hRes = pStream->Seek(0, 1, &uStart);
  QEB_ASSERT(((HRESULT)(hRes) >= 0));
  XStreamStats stats;
  pStream->Stat(&stats);
  // A position at or past the end gives size 0 in place of a wrapped difference.
  const uint32_t uSize = stats.uSize > uStart ? stats.uSize - uStart : 0;
  ResetLoad();
  if (uSize > kMaxStreamBytes) Fail(kParseError);
  m_Text.assign(uSize, '\0');
  uint32_t uRead = 0;
  if (uSize > 0) pStream->Read(m_Text.data(), uSize, &uRead);
  // A short read shrinks the text to the bytes that arrived, so the parser does not run on into
  // zero filling.
  m_Text.resize(uRead);

  static const char* const kOptionNames[kOptionCount] = {
      "OUTPUT_VERT_NORMS", "OUTPUT_VERT_COLORS",  "OUTPUT_TEX_COORDS", "OUTPUT_POLY_NORMS",
      "OUTPUT_HIERARCHY",  "OUTPUT_LOCAL",        "SHOW_INDEX_COUNTERS", "OUTPUT_MATERIALS",
      "OUTPUT_ANIMATION",  "OUTPUT_ALL_NODES",    "OUTPUT_DECOMP",     "OUTPUT_DEGREES"};
  while (ReadLine()) {
    if (m_Tokens.empty()) continue;
    const char* pszKey = NextToken();
    // The rest of such a line needs no reading: the next ReadLine replaces the tokens, so a title
    // of several words does no harm.
    if (std::strcmp(pszKey, "HEADER_TITLE") == 0 || std::strcmp(pszKey, "HEADER_VERSION") == 0) {
      NextToken();
      continue;
    }
    if (std::strcmp(pszKey, "NUMBER_OF_OBJECTS") == 0) {
      m_iObjectCount = static_cast<int32_t>(NeedInt());
      continue;
    }
    bool bOption = false;
    for (uint32_t i = 0; i < kOptionCount && !bOption; ++i) {
      if (std::strcmp(pszKey, kOptionNames[i]) != 0) continue;
      const char* pszValue = NeedToken();
      // Tells "off" from "on" by the second letter: "off" has 'f' there and gives false, "on" has
      // 'n' and gives true. Values without an 'f' in that place also count as on.
      m_abOptions[i] = pszValue[0] == '\0' || pszValue[1] != 'f';
      bOption = true;
    }
    if (bOption) continue;
    if (std::strcmp(pszKey, "MATERIAL_LIST") == 0) {
      // The count is stored but does not bound the list; ReadMaterials runs until
      // END_MATERIAL_LIST.
      m_iMaterialCount = static_cast<int32_t>(NeedInt());
      ReadMaterials();
      continue;
    }
    if (std::strcmp(pszKey, "HIERARCHY_LIST") == 0) {
      // The count stands behind a token that begins with 'H'.
      const char* pszH = NextToken();
      if (pszH == nullptr || pszH[0] != 'H') Fail("Hierarchy parse error.");
      ReadHierarchy(NeedCount());
      continue;
    }
    if (std::strcmp(pszKey, "OBJECT_START") == 0) {
      ReadObject(NeedToken());
      continue;
    }
    // Unknown keys at this level are an error, whereas ReadNodeBlock passes over keys it does not
    // know.
    Fail(kParseError);
  }
  // A text without a hierarchy gives no root and counts as malformed; this covers an empty stream
  // too.
  if (m_pRoot == nullptr) Fail(kParseError);
  XGraphSet* pSet = new XGraphSet();
  pSet->AddRef();
  pSet->AddGraph(&GUID_RtgGeometry, static_cast<IXSerializable*>(static_cast<XContainer*>(m_pRoot)), "geometry");
  *ppGraphSet = pSet;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------

XRtgLoader::Material& XRtgLoader::CurrentMaterial() {
  // Material lines come after the "MATERIAL" line that opens their entry.
  if (m_iCurrentMaterial < 0 || static_cast<size_t>(m_iCurrentMaterial) >= m_Materials.size()) Fail(kParseErrorBang);
  return m_Materials[static_cast<size_t>(m_iCurrentMaterial)];
}

// Reads entries until END_MATERIAL_LIST. "MATERIAL" picks the current entry and the lines after it
// fill that entry, so the same index may be opened again later.
void XRtgLoader::ReadMaterials() {
  for (;;) {
    ReadLineOrFail();
    const char* pszKey = NextToken();
    if (std::strcmp(pszKey, "END_MATERIAL_LIST") == 0) return;
    if (std::strcmp(pszKey, "MATERIAL") == 0) {
      const int64_t iIndex = NeedInt();
      if (iIndex < 0 || iIndex > static_cast<int64_t>(kMaxMaterialIndex)) Fail(kParseErrorBang);
      // Gaps are filled so that an index can address the list directly: index 3 in an empty list
      // makes entries 0 to 3. The list entry takes over the creation reference of pMaterial, which
      // ReleaseAll and ResetLoad drop. kMaxMaterialIndex bounds the growth.
      while (m_Materials.size() <= static_cast<size_t>(iIndex)) {
        Material m;
        m.pMaterial = XSNewContainer<XMaterial>();
        m_Materials.push_back(m);
      }
      m_iCurrentMaterial = static_cast<int32_t>(iIndex);
      continue;
    }
    if (std::strcmp(pszKey, "NAME") == 0) {
      Material& m = CurrentMaterial();
      m.name = NeedToken();
      continue;
    }
    XColor4f* pColour = nullptr;
    if (std::strcmp(pszKey, "AMBIENT") == 0) pColour = &CurrentMaterial().pMaterial->m_Ambient;
    if (std::strcmp(pszKey, "DIFFUSE") == 0) pColour = &CurrentMaterial().pMaterial->m_Diffuse;
    if (std::strcmp(pszKey, "SPECULAR") == 0) pColour = &CurrentMaterial().pMaterial->m_Specular;
    // The key is matched in this spelling, as the format writes it.
    if (std::strcmp(pszKey, "EMMISION") == 0) pColour = &CurrentMaterial().pMaterial->m_Emissive;
    // The text gives three components. Alpha is set to 1 because opacity is kept apart in fOpacity
    // and reaches the vertices in ReadObject.
    if (pColour != nullptr) {
      const float r = NeedFloat();
      const float g = NeedFloat();
      const float b = NeedFloat();
      *pColour = XColor4f{r, g, b, 1.0f};
      CurrentMaterial().pMaterial->SetChanged();
      continue;
    }
    if (std::strcmp(pszKey, "SHININESS") == 0) {
      CurrentMaterial().pMaterial->m_Power = NeedFloat();
      continue;
    }
    if (std::strcmp(pszKey, "TRANSPARENCY") == 0) {
      Material& m = CurrentMaterial();
      // The text states transparency, the loader keeps opacity: 0.25 becomes 0.75. ReadObject
      // multiplies it into the vertex alpha and picks the blending by it.
      m.fOpacity = 1.0f - NeedFloat();
      continue;
    }
    if (std::strcmp(pszKey, "TEXTURE_NAME") == 0) {
      NextToken();
      continue;
    }
    if (std::strcmp(pszKey, "FILENAME") == 0) {
      // The line has the form: FILENAME color file <path>. Both fixed words are required.
      const char* pszColour = NextToken();
      if (pszColour == nullptr || std::strcmp(pszColour, "color") != 0) Fail("Parse error! Expected 'color'.");
      const char* pszFile = NextToken();
      if (pszFile == nullptr || std::strcmp(pszFile, "file") != 0) Fail("Parse error! Expected 'file'.");
      TextureFile(NeedToken());
      continue;
    }
    if (std::strcmp(pszKey, "TEXTURE_FILENAME") == 0) {
      TextureFile(NeedToken());
      continue;
    }
    Fail(kParseErrorBang);
  }
}

void XRtgLoader::TextureFile(const char* pszPath) {
  // Fetched before the switch is tested, so a texture line outside a material is an error even
  // with textures turned off.
  Material& m = CurrentMaterial();
  if (!m_bUseTextures) return;
  // Unless paths are kept, the name starts after the last slash of either kind:
  // "maps/wood\\oak.tif" gives "oak.tif".
  const char* pszName = pszPath;
  if (!m_bKeepTexturePaths)
    for (const char* p = pszPath; *p != '\0'; ++p)
      if (*p == '/' || *p == '\\') pszName = p + 1;
  XOglTextureMap* pMap = XSNewContainer<XOglTextureMap>();
  pMap->m_Blend = kOglBlendModulate;
  XImage* pImage = nullptr;
  if (m_bResolveTextures)
    if (XResourceManager* pManager = XResourceManager::GetInstance()) pManager->GetImage(pszName, &pImage);
  if (pImage != nullptr) {
    pMap->m_Texture = pImage;  // the map takes the manager's reference
  } else {
    // Resolved by name when the graph is loaded; the slot holds the
    // reference object until then.
    XExternalReference* pReference = XSNewContainer<XExternalReference>();
    pReference->m_ResourceName = pszName;
    XSAuxExchangeTexture(pMap, pReference);
  }
  // Replaces the map of an earlier texture line of the same material. The material holds its own
  // reference, so the creation reference goes next.
  XSAuxHold(m.pTextureMap, pMap);
  pMap->Release();
  m.textureName = pszName;
}

// ---------------------------------------------------------------------------
// Hierarchy
// ---------------------------------------------------------------------------

void XRtgLoader::ReadHierarchy(uint32_t uCount) {
  // With more than one node announced, a group named "root" takes level 0 and file depths move
  // down by one: depth 0 becomes level 1. With a single node, that node itself can be the root.
  if (uCount > 1) {
    XGroup* pRoot = XSNewContainer<XGroup>();
    pRoot->m_Name = "root";
    XSAuxHold(m_pRoot, static_cast<XInteriorNode*>(pRoot));
    pRoot->Release();
    m_Levels.assign(1, pRoot);
    m_uDepthOffset = 1;
  }
  for (;;) {
    ReadLineOrFail();
    const char* pszFirst = NextToken();
    if (std::strcmp(pszFirst, "END_HIERARCHY_LIST") == 0) return;
    // Goes back to the first token, which was compared as a keyword and is now read as the depth.
    // The second token must be there but its value is not used.
    m_uToken = 0;
    const int64_t iDepth = NeedInt();
    NeedToken();
    const char* pszName = NeedToken();
    if (iDepth < 0 || iDepth >= static_cast<int64_t>(kMaxDepth)) Fail("Hierarchy parse error.");
    // The depth was limited above, so neither the narrowing nor the resize below can get out of
    // hand.
    const auto uLevel = static_cast<uint32_t>(iDepth) + m_uDepthOffset;
    XGroup* pNode = XSNewContainer<XGroup>();
    pNode->m_Name = pszName;
    if (uLevel > 0) {
      // A node deeper than the one above it has no parent.
      if (uLevel > m_Levels.size() || m_Levels[uLevel - 1] == nullptr) {
        // Nothing holds the node yet and Fail throws, so it is released here first. Example: with
        // the offset at 1, depth 2 straight after depth 0 asks for level 3 while m_Levels has 2
        // entries.
        pNode->Release();
        Fail("Hierarchy parse error.");
      }
      XRtgAppendChild(m_Levels[uLevel - 1], pNode);
    } else if (m_pRoot == nullptr) {
      XSAuxHold(m_pRoot, static_cast<XInteriorNode*>(pNode));
    } else {
      XInteriorNode* pNewRoot = XSNewContainer<XInteriorNode>();
      XRtgAppendChild(pNewRoot, m_pRoot);
      XRtgAppendChild(pNewRoot, pNode);
      XSAuxHold(m_pRoot, pNewRoot);
      pNewRoot->Release();
      m_uDepthOffset = 1;
    }
    if (m_Levels.size() <= uLevel) m_Levels.resize(uLevel + 1, nullptr);
    m_Levels[uLevel] = pNode;
    // Deeper levels belong to earlier nodes: a new node ends them.
    m_Levels.resize(uLevel + 1);
    ++m_uNodeCount;
    pNode->Release();  // its parent (or the root) holds it
    // pNode stays valid after the release through its holder, and an exception from the block
    // cannot leak it.
    ReadNodeBlock(pNode);
  }
}

// Reads the transform lines of one node. What ends the block depends on OUTPUT_DECOMP: with it the
// "ltm3:" line, without it the "rPiv:" line. That option must therefore be read before the
// hierarchy, or the reader would stop at the wrong line.
void XRtgLoader::ReadNodeBlock(XGroup* pNode) {
  TransformRecord t;
  const bool bDecomp = m_abOptions[kDecomp];
  for (;;) {
    ReadLineOrFail();
    const char* pszKey = NextToken();
    float* pTarget = nullptr;
    bool bEnd = false;
    if (std::strcmp(pszKey, "tran:") == 0) pTarget = t.aTranslation;
    if (std::strcmp(pszKey, "rot:") == 0) pTarget = t.aRotation;
    if (std::strcmp(pszKey, "scal:") == 0) pTarget = t.aScale;
    if (std::strcmp(pszKey, "rPiv:") == 0) {
      pTarget = t.aRotatePivot;
      bEnd = !bDecomp;
    }
    if (std::strcmp(pszKey, "sPiv:") == 0) pTarget = t.aScalePivot;
    if (std::strncmp(pszKey, "ltm", 3) == 0 && pszKey[3] != '\0') {
      // "ltm0:" to "ltm3:"; any other row is outside the matrix.
      if (pszKey[3] < '0' || pszKey[3] > '3' || std::strcmp(pszKey + 4, ":") != 0) Fail(kParseError);
      const int iRow = pszKey[3] - '0';
      for (int i = 0; i < 3; ++i) t.aRows[iRow][i] = NeedFloat();
      // The fourth number of a row has to be present, but it is not stored: the matrix has three
      // columns.
      const float xx = NeedFloat();
      QEB_ASSERT(xx == 0.0f || xx == 1.0f);
      t.bRows = true;
      if (iRow == 3 && bDecomp) break;
      continue;
    }
    if (pTarget != nullptr) {
      for (int i = 0; i < 3; ++i) pTarget[i] = NeedFloat();
      // Angles arrive in degrees and are kept in radians: 90 becomes about 1.5708.
      if (pTarget == t.aRotation)
        for (int i = 0; i < 3; ++i) pTarget[i] = pTarget[i] / 180.0f * 3.1415927f;
    }
    if (bEnd) break;
  }
  const bool bIdentity = t.aTranslation[0] == 0.0f && t.aTranslation[1] == 0.0f && t.aTranslation[2] == 0.0f &&
                         t.aRotation[0] == 0.0f && t.aRotation[1] == 0.0f && t.aRotation[2] == 0.0f &&
                         t.aScale[0] == 1.0f && t.aScale[1] == 1.0f && t.aScale[2] == 1.0f;
  // The node keeps no transform of its own here. The comparisons are exact, so a translation of
  // 0.0001 still makes one.
  if (bIdentity) return;
  // The file's pivot is measured from the same origin as the translation, so the difference is
  // what counts. Translation (10, 0, 0) with pivot (12, 0, 0) gives a rotate pivot of (2, 0, 0);
  // equal values need no pivot transform.
  const bool bPivot = t.aTranslation[0] != t.aRotatePivot[0] || t.aTranslation[1] != t.aRotatePivot[1] ||
                      t.aTranslation[2] != t.aRotatePivot[2];
  XTransform* pTransform = nullptr;
  if (bPivot) {
    XPivotTransform* pPivot = XSNewContainer<XPivotTransform>();
    pPivot->SetRotatePivot(XCoord3f{t.aRotatePivot[0] - t.aTranslation[0], t.aRotatePivot[1] - t.aTranslation[1],
                                    t.aRotatePivot[2] - t.aTranslation[2]});
    pTransform = pPivot;
  } else {
    pTransform = XSNewContainer<XTransform>();
  }
  const XVector3f translation{t.aTranslation[0], t.aTranslation[1], t.aTranslation[2]};
  const XVector3f rotation{t.aRotation[0], t.aRotation[1], t.aRotation[2]};
  const XVector3f scale{t.aScale[0], t.aScale[1], t.aScale[2]};
  XMatrix43f m;
  if (t.bRows) {
    // Treats the matrix as twelve floats in a row from m11, so row 2, column 1 lands at index 7.
    // The layout of XMatrix43f must stay that way.
    float* pRow = &m.m11;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) pRow[3 * r + c] = t.aRows[r][c];
  } else {
    // The file gave no rows: the matrix of the parts it did give.
    QebComposeTransform(rotation, kRotateOrderXYZ, scale, translation, &m);
  }
  pTransform->SetMatrix(m);
  pTransform->SetTranslate(translation);
  pTransform->SetRotate(rotation);
  pTransform->SetScale(scale);
  pTransform->SetChanged();
  pNode->m_pCore = pTransform;  // the node takes the creation reference
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

void XRtgLoader::ReadObject(const char* pszName) {
  const int32_t iStartLine = m_iLine;
  XContainer* pFound = m_pRoot != nullptr ? XSearchAction::FindNamed(m_pRoot, pszName) : nullptr;
  // The shapes are appended as children, so a found object that cannot have children is refused
  // like a missing name.
  if (pFound == nullptr || !pFound->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    m_iLine = iStartLine;
    Fail("Parse error : no such node name");
  }
  auto* pNode = static_cast<XInteriorNode*>(pFound);
  uint32_t v = 0, n = 0, t = 0, p = 0;
  // Counts are a letter with its number attached: "v120" sets v to 120.
  for (const char* pszToken = NextToken(); pszToken != nullptr; pszToken = NextToken()) {
    uint32_t* pCount = pszToken[0] == 'v' ? &v : pszToken[0] == 'n' ? &n : pszToken[0] == 't' ? &t
                     : pszToken[0] == 'p' ? &p : nullptr;
    if (pCount == nullptr || pszToken[1] == '\0') continue;
    uint64_t uValue = 0;
    const char* pEnd = pszToken + std::strlen(pszToken);
    const auto [pStop, ec] = std::from_chars(pszToken + 1, pEnd, uValue);
    // Tokens that merely start with one of the letters are passed over, not refused: "name" begins
    // with 'n' but no number follows.
    if (ec != std::errc() || pStop != pEnd) continue;
    // Each entry takes a line: more than the bytes left cannot be there.
    if (uValue > m_Text.size() - m_uPos) Fail(kParseError);
    *pCount = static_cast<uint32_t>(uValue);
  }
  std::vector<float> vertices(static_cast<size_t>(v) * 3, 0.0f);
  std::vector<float> normals(static_cast<size_t>(n) * 3, 0.0f);
  std::vector<float> texCoords(static_cast<size_t>(t) * 2, 0.0f);
  std::vector<float> colours;  // four per entry, grown as colours arrive
  bool bMaterialUsed = false;

  XMeshBuilder* pBuilder = static_cast<XMeshBuilder*>(static_cast<IXMeshBuilder*>(XMeshBuilder::c_class.CreateInstance()));
  pBuilder->AddRef();
  // Releases the builder on every way out, including the exceptions thrown by the Need methods and
  // Fail below.
  struct BuilderHold {
    XMeshBuilder* p;
    ~BuilderHold() { p->Release(); }
  } hold{pBuilder};
  pBuilder->ClearOutputOption(1);
  pBuilder->ClearOutputOption(2);
  pBuilder->SetOutputMode(1);
  pBuilder->SetPositionTolerance(0.001f);
  pBuilder->SetTexCoordTolerance(0.001953125f);
  if (m_bUseTextures) pBuilder->EnableAttribute(3);
  // Normals need both the loader's own switch and the file's OUTPUT_VERT_NORMS option.
  if (m_bUseNormals && m_abOptions[kVertNorms]) pBuilder->EnableAttribute(1);
  if (m_bUseVertexColors) pBuilder->EnableAttribute(2);

  // Reads uCount lines, each with its index first, so entries may come in any order. A repeated
  // index overwrites the earlier values, and an index never named keeps its zeros. For three
  // floats, index 2 fills data[6] to data[8].
  auto readEntries = [&](std::vector<float>& data, uint32_t uCount, int iFloats) {
    for (uint32_t i = 0; i < uCount; ++i) {
      ReadLineOrFail();
      const int64_t iIndex = NeedInt();
      QEB_ASSERT(iIndex < static_cast<int64_t>(uCount));
      if (iIndex < 0 || iIndex >= static_cast<int64_t>(uCount)) Fail(kParseError);
      for (int k = 0; k < iFloats; ++k) data[static_cast<size_t>(iIndex) * iFloats + k] = NeedFloat();
    }
  };
  // Colours belong to polygon corners, not to vertices. The cursor runs on over the polygons of a
  // block: a triangle takes colours 0 to 2 and a quad after it 3 to 6.
  uint32_t uColourCursor = 0;
  bool bLineWaiting = false;  // a colour block ended at a line still to be read
  for (;;) {
    if (!bLineWaiting) ReadLineOrFail();
    bLineWaiting = false;
    m_uToken = 0;
    const char* pszKey = NextToken();
    if (std::strcmp(pszKey, "OBJECT_END") == 0) break;
    if (std::strcmp(pszKey, "USES_MATERIAL") == 0) {
      const int64_t iIndex = NeedInt();
      if (iIndex < 0 || iIndex > static_cast<int64_t>(kMaxMaterialIndex)) Fail(kParseError);
      // An object may name a material that no list has described; it then gets default entries up
      // to that index.
      while (m_Materials.size() <= static_cast<size_t>(iIndex)) {
        Material m;
        m.pMaterial = XSNewContainer<XMaterial>();
        m_Materials.push_back(m);
      }
      m_iCurrentMaterial = static_cast<int32_t>(iIndex);
      bMaterialUsed = true;
      continue;
    }
    if (std::strcmp(pszKey, "VERTEX") == 0) {
      readEntries(vertices, v, 3);
      continue;
    }
    if (std::strcmp(pszKey, "NORMAL") == 0) {
      readEntries(normals, n, 3);
      continue;
    }
    if (std::strcmp(pszKey, "TEXCOORD") == 0) {
      readEntries(texCoords, t, 2);
      continue;
    }
    if (std::strcmp(pszKey, "COLOR") == 0) {
      // A colour block has no count. It ends at a line that opens another section, and
      // bLineWaiting makes the outer loop handle that line instead of reading past it.
      for (;;) {
        ReadLineOrFail();
        const char* pszFirst = m_Tokens[0];
        if (std::strcmp(pszFirst, "NORMAL") == 0 || std::strcmp(pszFirst, "POLYGON") == 0 ||
            std::strcmp(pszFirst, "VERTEX") == 0 || std::strcmp(pszFirst, "TEXCOORD") == 0 ||
            std::strcmp(pszFirst, "OBJECT_END") == 0) {
          bLineWaiting = true;
          break;
        }
        const int64_t iIndex = NeedInt();
        // Colours come one a line: an index past the bytes left is not real.
        if (iIndex < 0 || static_cast<uint64_t>(iIndex) > m_Text.size()) Fail(kParseError);
        if (colours.size() < (static_cast<size_t>(iIndex) + 1) * 4)
          colours.resize((static_cast<size_t>(iIndex) + 1) * 4, 0.0f);
        // Components are whole numbers from the text, scaled by 255: 128 becomes about 0.502.
        for (int k = 0; k < 4; ++k) colours[static_cast<size_t>(iIndex) * 4 + k] = static_cast<float>(NeedInt()) / 255.0f;
      }
      continue;
    }
    if (std::strcmp(pszKey, "POLYGON") == 0) {
      uColourCursor = 0;
      // The corner colours below need the material's opacity, so USES_MATERIAL has to come first.
      if (!bMaterialUsed) Fail(kParseError);
      for (uint32_t uPolygon = 0; uPolygon < p; ++uPolygon) {
        ReadLineOrFail();
        // Skips the leading token of the polygon line. The rest is made of marked index lists,
        // such as "v 0 1 2 n 0 1 2 t 0 1 2".
        NextToken();
        std::vector<int64_t> lists[3];  // v, n, t
        std::vector<int64_t>* pList = nullptr;
        for (const char* pszToken = NextToken(); pszToken != nullptr; pszToken = NextToken()) {
          if (std::strcmp(pszToken, "v") == 0) { pList = &lists[0]; continue; }
          if (std::strcmp(pszToken, "n") == 0) { pList = &lists[1]; continue; }
          if (std::strcmp(pszToken, "t") == 0) { pList = &lists[2]; continue; }
          if (pList == nullptr) Fail(kParseError);
          // Puts the token back so that NeedInt can read and check it as a number.
          --m_uToken;
          pList->push_back(NeedInt());
          if (pList->size() > kMaxCorners) Fail(kParseError);
        }
        const size_t uCorners = lists[0].size();
        // Normal and texture lists may be absent, but a list that is present needs one index per
        // corner, since all three are walked with the same k below.
        if ((!lists[1].empty() && lists[1].size() != uCorners) || (!lists[2].empty() && lists[2].size() != uCorners))
          Fail("Vertex count mismatch!");
        const Material& material = CurrentMaterial();
        const float o = material.fOpacity;
        // Each corner must have a colour entry, even if the colours are then ignored; this check
        // keeps the reads from colours in range.
        if ((static_cast<size_t>(uColourCursor) + uCorners) * 4 > colours.size()) Fail(kParseError);
        // With a nearly opaque material and practically zero alpha at every corner, the colours
        // are taken as unset and white is used, as the polygon would otherwise be invisible. An
        // alpha of 2 (0.0078) counts as zero, 3 (0.0118) does not.
        bool bIgnoreColours = o > 0.98f;
        for (size_t k = 0; k < uCorners && bIgnoreColours; ++k)
          if (colours[(uColourCursor + k) * 4 + 3] > 0.01f) bIgnoreColours = false;
        pBuilder->BeginPolygon();
        for (size_t k = 0; k < uCorners; ++k) {
          const float* c = &colours[(uColourCursor + k) * 4];
          if (m_abOptions[kVertNorms] && !lists[1].empty()) {
            const int64_t i = lists[1][k];
            if (i < 0 || i >= static_cast<int64_t>(n)) Fail(kParseError);
            pBuilder->SetNormal(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
          }
          if (!lists[2].empty()) {
            const int64_t i = lists[2][k];
            if (i < 0 || i >= static_cast<int64_t>(t)) Fail(kParseError);
            pBuilder->SetTexCoord(texCoords[i * 2], texCoords[i * 2 + 1], 0);
          }
          if (bIgnoreColours)
            pBuilder->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
          else
            pBuilder->SetColor(c[0], c[1], c[2], o * c[3]);
          const int64_t i = lists[0][k];
          // Indices are checked where they are used, against the counts of the OBJECT_START line;
          // they are still 64-bit and signed, so a negative one is caught as well.
          if (i < 0 || i >= static_cast<int64_t>(v)) Fail(kParseError);
          pBuilder->AddVertex(vertices[i * 3], vertices[i * 3 + 1], vertices[i * 3 + 2]);
        }
        pBuilder->EndPolygon();
        uColourCursor += static_cast<uint32_t>(uCorners);
      }
      continue;
    }
    Fail(kParseError);
  }

  // Also ensures that CurrentMaterial below has a valid index, for an object without a POLYGON
  // block too.
  if (!bMaterialUsed) Fail(kParseError);
  Material& material = CurrentMaterial();
  // One shader serves all shapes built from this object; it describes the material that is current
  // at OBJECT_END.
  XSimpleShader* pShader = XSNewContainer<XSimpleShader>();
  pShader->m_Name = material.name;
  const int32_t iCount = pBuilder->BuildGeometry();
  // When the builder yields no geometry, the shader is left bare and goes away with the release at
  // the end.
  if (iCount > 0) {
    const uint32_t uStages = QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages);
    const uint32_t uAttributes = QEB_FIELD_OFFSET(XSimpleShader, m_Attributes);
    if (material.pTextureMap != nullptr)
      XMFImpl::AppendInterface(pShader, uStages,
                               static_cast<IXSerializable*>(static_cast<XContainer*>(material.pTextureMap)));
    // Surfaces that are not fully opaque are blended and leave the depth buffer unwritten, so they
    // do not hide what is drawn behind them later.
    if (material.fOpacity != 1.0f) {
      const bool bNeon =
          material.pTextureMap != nullptr && XRtgEndsWith(material.textureName.c_str(), "Sgpneon128.tif");
      // Additive blending is chosen by name: a material name ending in "TubeFloor", or a texture
      // name ending in "Sgpneon128.tif". Other transparent materials use alpha blending.
      XBlendModeGL* pBlend =
          bNeon || XRtgEndsWith(material.name.c_str(), "TubeFloor") ? m_pAdditiveBlend : m_pAlphaBlend;
      XMFImpl::AppendInterface(pShader, uAttributes, static_cast<IXSerializable*>(static_cast<XContainer*>(pBlend)));
      XMFImpl::AppendInterface(pShader, uAttributes,
                               static_cast<IXSerializable*>(static_cast<XContainer*>(m_pDepthWriteOff)));
      if (material.pTextureMap != nullptr) {
        material.pTextureMap->m_Blend = kOglBlendModulate;
        material.pTextureMap->m_BlendColor = XColor4f{1.0f, 1.0f, 1.0f, 1.0f};
      }
    }
  }
  // The builder may split the object into several geometries; each gets a shape of its own under
  // the node.
  for (int32_t i = 0; i < iCount; ++i) {
    XShape* pShape = XSNewContainer<XShape>();
    XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pBuilder->GetGeometry(i, nullptr)));
    XSAuxHold(pShape->m_pShader, static_cast<XContainer*>(pShader));
    XRtgAppendChild(pNode, pShape);
    pShape->Release();
  }
  // The shapes hold the shader from here on.
  pShader->Release();
}
