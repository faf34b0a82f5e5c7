// The scene-script language: the reader behind SceneScript::Parse, the
// consistency checks of Validate, the writer and the resize.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"

// Reads the text in one pass with a single cursor, m_p. Keyword and ReadQuoted move it only on a
// match, so a caller can try one clause after another. Each definition is built aside and handed
// to the script once it is read whole, and it may name only surfaces and canvases defined before
// it. After a failure the cursor stays where reading stopped, and Parse reports that place.
class SceneScriptReader {
 public:
  SceneScriptReader(SceneScript& rScript, const char* pszText) : m_rScript(rScript), m_p(pszText) {}

  // 0 when every definition was read; E_FAIL at the first that failed.
  // *pbUnknown is set when the text held no definition keyword.
  HRESULT ReadAll(bool* pbUnknown);
  const char* GetCursor() const { return m_p; }

  // The number rules, shared with Resize.
  static bool ReadRelative(const char*& p, int32_t iBase, int32_t* pValue, bool* pbRelative);
  static int32_t ReadInt(const char*& p);
  static void SkipBlanks(const char*& p);

 private:
  bool Keyword(const char* pszKeyword);
  bool ReadQuoted(std::string& rOut);
  bool ReadUntil(char cDelimiter, std::string& rOut);
  bool ReadSurfaceRef(int32_t* pIndex);
  bool ReadSurface();
  bool ReadCanvas(bool bDeferred);
  bool ReadPass();
  bool ReadPassHeader(ScenePass& rPass, int32_t iCanvasWidth, int32_t iCanvasHeight, float* pViewport,
                      float* pColour, bool* pbClearColour, bool* pbClearDepth, bool* pbEnabled,
                      std::string& rShadowFrom);
  bool ReadPassBody(ScenePass& rPass);
  static int32_t SortFromName(const std::string& rName);

  SceneScript& m_rScript;
  const char* m_p;
};

namespace {
bool SceneScriptIsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool SceneScriptIsAtoiSpace(char c) { return SceneScriptIsBlank(c) || c == '\v' || c == '\f'; }
// 32-bit results wrap as the arithmetic of the script's numbers does.
int32_t SceneScriptWrap(int64_t iValue) { return static_cast<int32_t>(static_cast<uint32_t>(iValue)); }
// The position of a name is its SceneLayer::SortOrder value; SortFromName and Write both depend on
// this order.
const char* const kSceneScriptSortNames[] = {"State", "BackToFront", "FrontToBack", "Unsorted"};
}  // namespace

void SceneScriptReader::SkipBlanks(const char*& p) {
  for (;;) {
    if (SceneScriptIsBlank(*p)) {
      ++p;
    } else if (p[0] == '/' && p[1] == '/') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* pEnd = std::strstr(p + 2, "*/");
      p = pEnd ? pEnd + 2 : p + std::strlen(p);
    } else {
      return;
    }
  }
}

// As atoi reads, but held within 32 bits, so that no text can overflow it.
int32_t SceneScriptReader::ReadInt(const char*& p) {
  // The value is read through q while the cursor moves on its own, over digits and minus signs
  // only. "12abc" gives 12 and stops at the 'a'; a blank or plus sign in front is accepted for the
  // value but leaves the cursor where it was.
  const char* q = p;
  while (SceneScriptIsAtoiSpace(*q)) ++q;
  bool bNegative = false;
  if (*q == '+' || *q == '-') bNegative = (*q++ == '-');
  int64_t iValue = 0;
  // The negative limit is one larger than the positive one, so -2147483648 can still be read.
  const int64_t iLimit = bNegative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
  for (; *q >= '0' && *q <= '9'; ++q) {
    iValue = iValue * 10 + (*q - '0');
    // Held after each digit, so the 64-bit value cannot overflow however long the number is:
    // "99999999999" gives 2147483647.
    if (iValue > iLimit) iValue = iLimit;
  }
  while (*p && std::strchr("1234567890-", *p)) ++p;
  return static_cast<int32_t>(bNegative ? -iValue : iValue);
}

// Reads a size in one of three forms. With a base of 1280, "640" gives 640 and is not relative,
// while "%50" and "1/2" both give 640 and are. The division drops the remainder, so "1/3" gives
// 426. The product is formed in 64 bits before dividing.
bool SceneScriptReader::ReadRelative(const char*& p, int32_t iBase, int32_t* pValue, bool* pbRelative) {
  const bool bPercent = (*p == '%');
  if (bPercent) ++p;
  const int32_t iFirst = ReadInt(p);
  bool bFraction = false;
  int32_t iSecond = 1;
  if (*p == '/') {
    ++p;
    bFraction = true;
    iSecond = ReadInt(p);
  }
  if (bPercent && bFraction)
    QebAssertFailed(__FILE__, __LINE__, "You cannot have both a percentage sign and a numerator/denominator");
  if (bFraction) {
    // A zero denominator fails before either output is written; Resize relies on this to keep the
    // old size.
    if (iSecond == 0) return false;
    *pValue = SceneScriptWrap(static_cast<int64_t>(iBase) * iFirst / iSecond);
  } else if (bPercent) {
    *pValue = SceneScriptWrap(static_cast<int64_t>(iBase) * iFirst / 100);
  } else {
    *pValue = iFirst;
  }
  *pbRelative = bPercent || bFraction;
  return true;
}

// Matches a prefix, not a whole word, and is case-sensitive. A trailing space in the keyword must
// be in the text as well.
bool SceneScriptReader::Keyword(const char* pszKeyword) {
  const size_t uLength = std::strlen(pszKeyword);
  if (std::strncmp(m_p, pszKeyword, uLength) != 0) return false;
  m_p += uLength;
  return true;
}

bool SceneScriptReader::ReadQuoted(std::string& rOut) {
  // Works on a copy, so a failed try leaves the cursor in place. Optional parts such as a pass
  // name depend on that.
  const char* q = m_p;
  SkipBlanks(q);
  if (*q != '\'' && *q != '"') return false;
  // The closing quote must be of the same kind as the opening one, so "it's" can be written in
  // double quotes. There is no escape character, and '' gives an empty text.
  const char* pEnd = std::strchr(q + 1, *q);
  if (!pEnd) return false;
  rOut.assign(q + 1, pEnd);
  m_p = pEnd + 1;
  SkipBlanks(m_p);
  return true;
}

bool SceneScriptReader::ReadUntil(char cDelimiter, std::string& rOut) {
  const char* pEnd = std::strchr(m_p, cDelimiter);
  if (!pEnd) return false;
  rOut.assign(m_p, pEnd);
  // The cursor stops on the delimiter, which the caller steps over. Blanks before it stay part of
  // the text.
  m_p = pEnd;
  return true;
}

HRESULT SceneScriptReader::ReadAll(bool* pbUnknown) {
  *pbUnknown = false;
  // Each definition reader skips the blanks after its own text, so blanks or comments at the end
  // of a script bring the cursor to the terminator and end the loop.
  while (*m_p) {
    SkipBlanks(m_p);
    bool bRead;
    if (Keyword("Define Surface ")) {
      bRead = ReadSurface();
    } else if (Keyword("Define Deferred_Canvas")) {
      bRead = ReadCanvas(true);
    } else if (Keyword("Define Canvas ")) {
      bRead = ReadCanvas(false);
    } else if (Keyword("Define Pass ")) {
      bRead = ReadPass();
    } else {
      *pbUnknown = true;
      // Reached for anything at this level that is not one of the four keywords, also after good
      // definitions, and for a text made only of blanks or comments.
      return E_FAIL;
    }
    if (!bRead) return E_FAIL;
  }
  return 0;
}

// The clauses have a fixed order: name, Format, Width, Height, then the optional ones as tested
// below, each at most once. An option out of order is left unread, and ReadAll then stops at it as
// an unknown word.
bool SceneScriptReader::ReadSurface() {
  auto pSurface = std::make_unique<SceneSurface>();
  pSurface->iFormat = kSceneNoFormat;
  // A second surface of the same name is refused, since canvases find surfaces by name.
  if (!ReadQuoted(pSurface->strName) || m_rScript.FindSurface(pSurface->strName.c_str())) return false;
  SkipBlanks(m_p);
  if (!Keyword("Format ")) return false;
  SkipBlanks(m_p);
  std::string strFormat;
  if (!ReadQuoted(strFormat)) return false;
  pSurface->iFormat = SceneScript::FormatFromName(strFormat.c_str());
  if (pSurface->iFormat == kSceneNoFormat) return false;
  SkipBlanks(m_p);
  // The sizes keep the characters they were read from, for Resize.
  const int32_t iBases[2] = {m_rScript.m_iScreenWidth, m_rScript.m_iScreenHeight};
  const char* const pszKeys[2] = {"Width ", "Height "};
  for (int i = 0; i < 2; ++i) {
    if (!Keyword(pszKeys[i])) return false;
    SkipBlanks(m_p);
    // Start of the size expression. With a screen width of 1920, "1/2" stores 960 as the width and
    // "1/2" as its text, which Write prints and Resize evaluates again.
    const char* pStart = m_p;
    int32_t iValue = 0;
    bool bRelative = false;
    if (!ReadRelative(m_p, iBases[i], &iValue, &bRelative)) return false;
    (i == 0 ? pSurface->iWidth : pSurface->iHeight) = static_cast<int16_t>(iValue);
    (i == 0 ? pSurface->strWidthText : pSurface->strHeightText).assign(pStart, m_p);
    // Only the last expression read, the height, decides.
    pSurface->bScreenRelative = bRelative;
    SkipBlanks(m_p);
  }
  std::string strValue;
  if (Keyword("MinFilter")) {
    if (!ReadQuoted(strValue)) return false;
    // A value that is neither name is accepted and leaves the default, which is linear.
    if (strValue == "Nearest") pSurface->iMinFilter = 1;
    if (strValue == "Linear") pSurface->iMinFilter = 2;
    SkipBlanks(m_p);
  }
  if (Keyword("MagFilter")) {
    if (!ReadQuoted(strValue)) return false;
    if (strValue == "Nearest") pSurface->iMagFilter = 1;
    if (strValue == "Linear") pSurface->iMagFilter = 2;
    SkipBlanks(m_p);
  }
  if (Keyword("Clamp")) {
    if (!ReadQuoted(strValue)) return false;
    if (strValue == "True") pSurface->bClamp = true;
    if (strValue == "False") pSurface->bClamp = false;
    SkipBlanks(m_p);
  }
  if (Keyword("ESRamOffset")) {
    SkipBlanks(m_p);
    pSurface->iESRamOffset = ReadInt(m_p);
    SkipBlanks(m_p);
  }
  // Here the bare word switches tiling off; it has nothing to do with the 'Linear' filter value
  // above.
  if (Keyword("Linear")) {
    pSurface->iTiled = 0;
    SkipBlanks(m_p);
  }
  if (Keyword("CPUAlloc")) {
    pSurface->iCPUAlloc = 1;
    SkipBlanks(m_p);
  }
  // Ownership moves to the script only now. Every earlier return destroys the half-read surface
  // and leaves the script's list unchanged.
  m_rScript.AddSurface(pSurface.release());
  return true;
}

// Gives -1 for None. A quoted name must belong to a surface already read, otherwise the canvas
// fails.
bool SceneScriptReader::ReadSurfaceRef(int32_t* pIndex) {
  if (Keyword("None")) {
    *pIndex = -1;
    return true;
  }
  std::string strName;
  if (!ReadQuoted(strName)) return false;
  *pIndex = m_rScript.GetSurfaceIndex(strName.c_str());
  return *pIndex >= 0;
}

bool SceneScriptReader::ReadCanvas(bool bDeferred) {
  auto pCanvas = std::make_unique<SceneCanvas>();
  pCanvas->bDeferred = bDeferred;
  if (!ReadQuoted(pCanvas->strName) || m_rScript.FindCanvas(pCanvas->strName.c_str())) return false;
  SkipBlanks(m_p);
  if (bDeferred) {
    // All four clauses are required, in this order; a surface that is not wanted is written as
    // None.
    struct {
      const char* pszKey;
      int32_t* pIndex;
    } const clauses[] = {{"Diffuse ", &pCanvas->iColour},
                         {"Normal ", &pCanvas->iNormal},
                         {"Emissive ", &pCanvas->iEmissive},
                         {"Depth ", &pCanvas->iDepth}};
    for (const auto& rClause : clauses) {
      SkipBlanks(m_p);
      if (!Keyword(rClause.pszKey)) return false;
      SkipBlanks(m_p);
      if (!ReadSurfaceRef(rClause.pIndex)) return false;
    }
    SkipBlanks(m_p);
  } else {
    if (!Keyword("Colour ")) return false;
    SkipBlanks(m_p);
    if (!ReadSurfaceRef(&pCanvas->iColour)) return false;
    SkipBlanks(m_p);
    // Optional, and tied to the surface just read: one after Colour affects colour only, one after
    // Depth affects depth only.
    if (Keyword("NoResolve")) pCanvas->bResolveColour = false;
    SkipBlanks(m_p);
    if (!Keyword("Depth ")) return false;
    SkipBlanks(m_p);
    if (!ReadSurfaceRef(&pCanvas->iDepth)) return false;
    SkipBlanks(m_p);
    if (Keyword("NoResolve")) pCanvas->bResolveDepth = false;
    SkipBlanks(m_p);
  }
  m_rScript.AddCanvas(pCanvas.release());
  return true;
}

namespace {
// The display a pass draws for: the one named, else the master display
// (-2 when there is none).
int32_t SceneScriptDisplayId(const std::string* pName) {
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  if (pName) {
    const XDisplayBase* pFound = pDisplays ? pDisplays->FindByName(pName->c_str()) : nullptr;
    // A named display that is not found gives -1, which differs from the -2 of a missing master.
    // Neither stops the pass from being read.
    return pFound ? static_cast<int32_t>(pFound->GetId()) : -1;
  }
  const XDisplayBase* pMaster = pDisplays ? pDisplays->PeekEntry(1) : nullptr;
  return pMaster ? static_cast<int32_t>(pMaster->GetId()) : -2;
}
}  // namespace

// Reads name, display, code, canvas, header and body, in that order. The settings gather in locals
// and are applied after the body, but the body adds its layers to the script as it goes, so a
// failure there needs the clean-up below.
bool SceneScriptReader::ReadPass() {
  auto pPass = std::make_unique<ScenePass>();
  SkipBlanks(m_p);
  std::string strName;
  // The name is optional; without one the pass keeps the default name of its class.
  if (ReadQuoted(strName)) pPass->SetName(strName.c_str());
  SkipBlanks(m_p);
  if (Keyword("Display(")) {
    SkipBlanks(m_p);
    std::string strDisplay;
    if (!ReadUntil(')', strDisplay)) return false;
    ++m_p;
    SkipBlanks(m_p);
    pPass->SetDisplayName(strDisplay.c_str());
    pPass->SetDisplay(SceneScriptDisplayId(&strDisplay));
  } else {
    pPass->SetDisplay(SceneScriptDisplayId(nullptr));
  }
  if (Keyword("Code")) {
    SkipBlanks(m_p);
    std::string strCode;
    if (ReadQuoted(strCode)) pPass->SetCode(ScenePass::MakeCode(strCode.c_str()));
    SkipBlanks(m_p);
  }
  if (!Keyword("Using Canvas ")) return false;
  int32_t iCanvas = -1;
  // A pass without a canvas measures its viewport against the screen.
  int32_t iWidth = m_rScript.m_iScreenWidth;
  int32_t iHeight = m_rScript.m_iScreenHeight;
  if (!Keyword("None")) {
    std::string strCanvas;
    if (!ReadQuoted(strCanvas)) return false;
    iCanvas = m_rScript.GetCanvasIndex(strCanvas.c_str());
    if (iCanvas < 0) return false;
    const SceneCanvas* pCanvas = m_rScript.m_Canvases[static_cast<uint32_t>(iCanvas)].get();
    // The colour surface sets the size and the depth surface stands in when there is none. A
    // canvas with neither cannot be used by a pass.
    const int32_t iSurface = pCanvas->iColour >= 0 ? pCanvas->iColour : pCanvas->iDepth;
    if (iSurface < 0) return false;
    iWidth = m_rScript.m_Surfaces[static_cast<uint32_t>(iSurface)]->iWidth;
    iHeight = m_rScript.m_Surfaces[static_cast<uint32_t>(iSurface)]->iHeight;
  }
  // The default viewport covers the whole canvas: a 960 x 540 surface gives 0, 0, 960, 540.
  float fViewport[4] = {0.0f, 0.0f, static_cast<float>(iWidth), static_cast<float>(iHeight)};
  float fColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Both clears are off unless the header asks for them, although a newly made ScenePass has them
  // on; Setup below overwrites those defaults.
  bool bClearColour = false;
  bool bClearDepth = false;
  bool bEnabled = true;
  std::string strShadowFrom;
  pPass->SetKind(ScenePass::kKind_None);
  SkipBlanks(m_p);
  bool bRead = ReadPassHeader(*pPass, iWidth, iHeight, fViewport, fColour, &bClearColour, &bClearDepth, &bEnabled,
                              strShadowFrom) &&
               ReadPassBody(*pPass);
  if (!bRead) {
    // The layers this pass already appended stay in the script; they must
    // not keep pointing at a pass that is not kept.
    for (uint32_t i = 0; i < m_rScript.GetNumLayers(); ++i)
      if (m_rScript.m_Layers[i]->GetPass() == pPass.get()) m_rScript.m_Layers[i]->SetPass(nullptr);
    return false;
  }
  SkipBlanks(m_p);
  pPass->Setup(iCanvas, bClearColour, bClearDepth, fColour, fViewport);
  pPass->SetEnabled(bEnabled);
  // Only the name is stored here. Validate finds the pass once the text is read, so a shadow pass
  // may be defined after the pass that uses it.
  pPass->SetShadowFrom(strShadowFrom.c_str());
  // The pass object itself does not move, so the pointers its layers already hold stay good.
  m_rScript.AddPass(pPass.release());
  return true;
}

// Accepts the clauses in any order and number until '{'; when one is repeated, the later takes
// effect. Every clause must leave the cursor past its trailing blanks, since the loop does not
// skip blanks itself.
bool SceneScriptReader::ReadPassHeader(ScenePass& rPass, int32_t iCanvasWidth, int32_t iCanvasHeight,
                                       float* pViewport, float* pColour, bool* pbClearColour, bool* pbClearDepth,
                                       bool* pbEnabled, std::string& rShadowFrom) {
  while (*m_p != '{') {
    bool bMatched = false;
    // These are separate tests, not an else chain, so one round can take several clauses that
    // follow each other in this order.
    if (Keyword("Transparent")) {
      rPass.SetKind(ScenePass::kKind_Transparent);
      SkipBlanks(m_p);
      bMatched = true;
    }
    if (Keyword("Opaque")) {
      rPass.SetKind(ScenePass::kKind_Opaque);
      SkipBlanks(m_p);
      bMatched = true;
    }
    if (Keyword("Compositable")) {
      rPass.SetCompositable(true);
      SkipBlanks(m_p);
      bMatched = true;
    }
    if (Keyword("Viewport")) {
      // The first and third values are measured against the canvas width, the second and fourth
      // against its height. On a 960 x 540 canvas "Viewport(0,0,%50,%50)" gives 0, 0, 480, 270.
      const int32_t iBases[4] = {iCanvasWidth, iCanvasHeight, iCanvasWidth, iCanvasHeight};
      for (int i = 0; i < 4; ++i) {
        // Jumps to the next delimiter over whatever stands before it. A '%' is recognised only
        // directly after the delimiter.
        const char* pNext = std::strchr(m_p, i == 0 ? '(' : ',');
        if (!pNext) return false;
        m_p = pNext + 1;
        int32_t iValue = 0;
        bool bRelative = false;
        if (!ReadRelative(m_p, iBases[i], &iValue, &bRelative)) return false;
        pViewport[i] = static_cast<float>(iValue);
      }
      SkipBlanks(m_p);
      if (*m_p != ')') return false;
      ++m_p;
      SkipBlanks(m_p);
      bMatched = true;
    }
    const char* const pszColourKeys[3] = {"Clear Colour", "Clear Emissive", "Clear Normal"};
    for (int k = 0; k < 3; ++k) {
      if (!Keyword(pszColourKeys[k])) continue;
      float fRead[4];
      for (int i = 0; i < 4; ++i) {
        const char* pNext = std::strchr(m_p, i == 0 ? '(' : ',');
        if (!pNext) return false;
        m_p = pNext + 1;
        // Whole numbers, with 255 becoming 1.0 and 51 becoming 0.2. Larger numbers are not
        // limited, so 510 gives 2.0.
        fRead[i] = static_cast<float>(ReadInt(m_p)) / 255.0f;
      }
      SkipBlanks(m_p);
      if (*m_p != ')') return false;
      ++m_p;
      SkipBlanks(m_p);
      // Emissive and normal clears are accepted and not used.
      if (k == 0) {
        *pbClearColour = true;
        std::memcpy(pColour, fRead, sizeof(fRead));
      }
      bMatched = true;
    }
    if (Keyword("Clear Depth")) {
      *pbClearDepth = true;
      SkipBlanks(m_p);
      bMatched = true;
    }
    if (Keyword("Disabled")) {
      *pbEnabled = false;
      SkipBlanks(m_p);
      bMatched = true;
    }
    if (Keyword("Shadow From ")) {
      // A missing name is no error here: the text stays as it was and the next round judges what
      // follows.
      ReadQuoted(rShadowFrom);
      continue;
    }
    // Also the way out when the text ends before '{', because the terminator matches no clause.
    if (!bMatched) return false;
  }
  ++m_p;
  return true;
}

int32_t SceneScriptReader::SortFromName(const std::string& rName) {
  // The names must match exactly, blanks and case included.
  for (int32_t i = 0; i < 4; ++i)
    if (rName == kSceneScriptSortNames[i]) return i;
  return -1;
}

// Modifiers written before a quoted layer are held and used up by it. In pass 'P', "Disabled
// Sort(Unsorted,State) 'A' 'B'" makes P:A disabled with orders 3 and 0, and P:B enabled with the
// default 0 and 1.
bool SceneScriptReader::ReadPassBody(ScenePass& rPass) {
  bool bPendingEnabled = true;
  int32_t iPendingSort[2] = {SceneLayer::kSort_State, SceneLayer::kSort_BackToFront};
  int32_t iPendingMarker = 0;
  SceneScript& s = m_rScript;
  // The test comes before blanks are skipped, so a clause has to skip its own trailing blanks for
  // a following '}' to be seen. At the end of the text no branch matches and the pass fails.
  while (*m_p != '}') {
    SkipBlanks(m_p);
    std::string strText;
    if (Keyword("Call Function ")) {
      SkipBlanks(m_p);
      std::string strArgument;
      ReadQuoted(strText);
      // The argument in brackets is optional and is empty when left out.
      if (*m_p == '(') {
        ++m_p;
        ReadQuoted(strArgument);
        if (*m_p == ')') ++m_p;
      }
      const SceneFunction* pFunction = s.FindFunction(strText.c_str());
      // A call belongs to the layer listed last in this pass, so one before the first layer fails,
      // as does a function that was not registered before parsing.
      if (!pFunction || rPass.GetNumLayers() == 0) return false;
      const int32_t iLast = rPass.GetLayer(rPass.GetNumLayers() - 1);
      SceneLayer* pLayer = (iLast >= 0 && static_cast<uint32_t>(iLast) < s.GetNumLayers())
                               ? s.m_Layers[static_cast<uint32_t>(iLast)].get()
                               : nullptr;
      if (!pLayer) return false;
      // On a shared layer the callback joins the one list that all passes naming this layer have
      // in common.
      pLayer->AddCallback(pFunction->pfnFunction, strArgument.c_str(), strText.c_str());
      SkipBlanks(m_p);
    } else if (Keyword("Shared ")) {
      // The colon is kept for the "pass:layer" names made below, so a shared name cannot be taken
      // for a layer private to a pass.
      if (!ReadQuoted(strText) || strText.find(':') != std::string::npos) return false;
      // Only the first mention makes the layer and uses up the pending marker. Later mentions, in
      // this pass or another, add the same index again.
      if (!s.FindLayer(strText.c_str())) {
        auto pLayer = std::make_unique<SceneLayer>();
        pLayer->SetName(strText.c_str());
        pLayer->SetIndex(static_cast<int32_t>(s.GetNumLayers()));
        pLayer->SetDRMarker(iPendingMarker);
        iPendingMarker = 0;
        s.AddLayer(pLayer.release());
      }
      const int32_t iIndex = s.GetLayerIndex(strText.c_str());
      rPass.AddLayer(iIndex);
      // A layer holds one pass pointer, so a shared layer ends up with the last pass that named
      // it.
      s.m_Layers[static_cast<uint32_t>(iIndex)]->SetPass(&rPass);
      // A shared layer cannot be disabled in the text. The layer stays in the script, and ReadPass
      // clears its pass pointer.
      if (!bPendingEnabled) return false;
    } else if (Keyword("Sort(")) {
      SkipBlanks(m_p);
      // Both names are read into a local pair first, so the pending orders change only when both
      // are valid.
      int32_t iSort[2];
      for (int i = 0; i < 2; ++i) {
        if (!ReadUntil(i == 0 ? ',' : ')', strText)) return false;
        iSort[i] = SortFromName(strText);
        if (iSort[i] < 0) return false;
        ++m_p;
        SkipBlanks(m_p);
      }
      iPendingSort[0] = iSort[0];
      iPendingSort[1] = iSort[1];
    } else if (Keyword("Disabled ")) {
      bPendingEnabled = false;
    } else if (Keyword("DRMarker")) {
      SkipBlanks(m_p);
      iPendingMarker = ReadInt(m_p);
      SkipBlanks(m_p);
    } else if (Keyword("Code")) {
      SkipBlanks(m_p);
      ReadQuoted(strText);
    } else if (ReadQuoted(strText)) {
      // The pass name in front lets two passes use the same short name: 'World' in pass 'Main'
      // becomes "Main:World".
      const std::string strFull = std::string(rPass.GetName()) + ":" + strText;
      auto pLayer = std::make_unique<SceneLayer>();
      pLayer->SetName(strFull.c_str());
      // The count before adding is the position the layer is about to get.
      pLayer->SetIndex(static_cast<int32_t>(s.GetNumLayers()));
      pLayer->SetEnabled(bPendingEnabled);
      pLayer->SetSortOrders(iPendingSort[0], iPendingSort[1]);
      pLayer->SetDRMarker(iPendingMarker);
      pLayer->SetPass(&rPass);
      // Back to the defaults, so the modifiers do not carry over to the next layer.
      bPendingEnabled = true;
      iPendingSort[0] = SceneLayer::kSort_State;
      iPendingSort[1] = SceneLayer::kSort_BackToFront;
      iPendingMarker = 0;
      s.AddLayer(pLayer.release());
      // Must follow AddLayer, since the index is looked up in the script's own list.
      rPass.AddLayer(s.GetLayerIndex(strFull.c_str()));
    } else {
      return false;
    }
  }
  ++m_p;
  return true;
}

// Adds to what the script already holds, so parsing a second text that defines an existing surface
// or canvas name fails. Definitions read before a failure are kept.
HRESULT SceneScript::Parse(const char* pszText) {
  if (!pszText) return E_FAIL;
  m_pszParseStart = pszText;
  m_strErrorBefore.clear();
  m_strErrorAfter.clear();
  m_bReadFailed = false;
  HRESULT hr = 0;
  // An empty text declares nothing and goes straight to the check.
  if (*pszText) {
    SceneScriptReader reader(*this, pszText);
    bool bUnknown = false;
    hr = reader.ReadAll(&bUnknown);
    m_bReadFailed = FAILED(hr) || bUnknown;
    if (FAILED(hr)) {
      // The line holding the cursor, split there, locates the failure.
      const char* pCursor = reader.GetCursor();
      // Walks back to the start of the line, but not past the start of the text. If "Define
      // Surface 'A' Size" fails, the part before is "Define Surface 'A' " and the part after is
      // "Size".
      const char* pLine = pCursor;
      while (pLine > m_pszParseStart && pLine[-1] != '\n') --pLine;
      const char* pEnd = std::strchr(pCursor, '\n');
      m_strErrorBefore.assign(pLine, pCursor);
      m_strErrorAfter.assign(pCursor, pEnd ? pEnd : pCursor + std::strlen(pCursor));
    }
    // An unknown word returns here without a check. A known definition that failed goes on, so
    // what was read before it is still validated, and hr keeps the failure.
    if (bUnknown) {
      m_pszParseStart = nullptr;
      return E_FAIL;
    }
  }
  m_pszParseStart = nullptr;
  if (FAILED(Validate())) return E_FAIL;
  return hr;
}

HRESULT SceneScript::Validate() {
  if (m_iScreenWidth <= 0) QebAssertFailed(__FILE__, __LINE__, "You Must set a screen size first");
  if (m_iScreenHeight <= 0) QebAssertFailed(__FILE__, __LINE__, "You Must set a screen size first");
  HRESULT hr = 0;
  m_strCheckFailure.clear();
  // The first failing check is kept, in words, for the caller's report.
  const auto Fail = [&hr, this](const std::string& strWhy) {
    if (m_strCheckFailure.empty()) m_strCheckFailure = strWhy;
    hr = E_FAIL;
  };
  const auto SizeText = [](std::pair<int32_t, int32_t> size) {
    return std::to_string(size.first) + " x " + std::to_string(size.second);
  };
  RenumberLayers();
  OnValidate();
  // Indexes without a range check, so ValidSurface has to be asked first.
  const auto SizeOf = [this](int32_t iSurface) {
    const SceneSurface* p = m_Surfaces[static_cast<uint32_t>(iSurface)].get();
    return std::pair<int32_t, int32_t>(p->iWidth, p->iHeight);
  };
  const auto ValidSurface = [this](int32_t i) { return i >= 0 && static_cast<size_t>(i) < m_Surfaces.size(); };
  for (const auto& pCanvas : m_Canvases) {
    if (pCanvas->iColour < 0 && pCanvas->iDepth < 0) {
      Fail("the canvas '" + pCanvas->strName + "' has neither a colour nor a depth surface");
      continue;
    }
    if (!pCanvas->bDeferred) {
      // Sizes are compared only when both surfaces exist; a canvas with colour or depth alone
      // passes.
      if (ValidSurface(pCanvas->iColour) && ValidSurface(pCanvas->iDepth) &&
          SizeOf(pCanvas->iColour) != SizeOf(pCanvas->iDepth))
        Fail("the canvas '" + pCanvas->strName + "' has a colour surface of " + SizeText(SizeOf(pCanvas->iColour)) +
             " and a depth surface of " + SizeText(SizeOf(pCanvas->iDepth)));
    } else if (ValidSurface(pCanvas->iColour) && ValidSurface(pCanvas->iDepth) &&
               ValidSurface(pCanvas->iNormal) && ValidSurface(pCanvas->iEmissive)) {
      // Colour is the measure for the other three. The comparison is left out when any of the four
      // is missing.
      const auto size = SizeOf(pCanvas->iColour);
      if (SizeOf(pCanvas->iDepth) != size || SizeOf(pCanvas->iNormal) != size || SizeOf(pCanvas->iEmissive) != size)
        Fail("the deferred canvas '" + pCanvas->strName + "' has surfaces of more than one size");
    }
  }
  const auto ValidCanvas = [this](int32_t i) { return i >= 0 && static_cast<size_t>(i) < m_Canvases.size(); };
  for (const auto& pPass : m_Passes) {
    // An index of -1 is the allowed "Using Canvas None"; any other index must exist.
    if (pPass->GetCanvas() != -1 && !ValidCanvas(pPass->GetCanvas()))
      Fail(std::string("the pass '") + pPass->GetName() + "' uses no canvas of the script");
    if (!*pPass->GetShadowFrom()) continue;
    // Shadow names are resolved here, with all passes known, whatever their order in the text.
    ScenePass* pSource = FindPass(pPass->GetShadowFrom());
    if (!pSource) {
      Fail(std::string("the pass '") + pPass->GetName() + "' takes its shadow from the missing pass '" +
           pPass->GetShadowFrom() + "'");
      continue;
    }
    pPass->SetShadowSource(pSource);
    // Marks the source as a caster and, below, the surfaces of its canvas as shadow maps. This
    // loop must finish before the next one, which needs the flags of all passes.
    pSource->SetShadowCaster(true);
    if (!ValidCanvas(pSource->GetCanvas())) {
      Fail(std::string("the shadow pass '") + pSource->GetName() + "' draws into no canvas");
      continue;
    }
    const SceneCanvas* pCanvas = m_Canvases[static_cast<uint32_t>(pSource->GetCanvas())].get();
    if (ValidSurface(pCanvas->iColour)) m_Surfaces[static_cast<uint32_t>(pCanvas->iColour)]->bShadowMap = true;
    if (ValidSurface(pCanvas->iDepth)) m_Surfaces[static_cast<uint32_t>(pCanvas->iDepth)]->bShadowMap = true;
  }
  for (size_t s = 0; s < m_Surfaces.size(); ++s) {
    if (!m_Surfaces[s]->bShadowMap) continue;
    for (const auto& pPass : m_Passes) {
      if (!ValidCanvas(pPass->GetCanvas())) continue;
      const SceneCanvas* pCanvas = m_Canvases[static_cast<uint32_t>(pPass->GetCanvas())].get();
      const bool bUses = pCanvas->iColour == static_cast<int32_t>(s) || pCanvas->iDepth == static_cast<int32_t>(s);
      // If 'Main' takes its shadow from 'Sun', the surfaces 'Sun' draws into are shadow maps. A
      // further pass using one of them as colour or depth fails unless some pass takes its shadow
      // from it too.
      if (bUses && !pPass->IsShadowCaster())
        Fail(std::string("the pass '") + pPass->GetName() + "' draws into the shadow map '" + m_Surfaces[s]->strName +
             "' without casting the shadow");
    }
  }
  return hr;
}

// Writes surfaces, then canvases, then passes, because the reader accepts only names it has
// already seen. The options of a surface follow the fixed order ReadSurface expects.
std::string& SceneScript::Write(std::string& rOut) const {
  rOut.clear();
  for (const auto& pSurface : m_Surfaces) {
    // The sizes are written from their original text, not the computed numbers, so "1/2" stays
    // relative to the screen when read again.
    rOut += "Define Surface '" + pSurface->strName + "' Format '" + FormatName(pSurface->iFormat) + "' Width " +
            pSurface->strWidthText + " Height " + pSurface->strHeightText;
    if (pSurface->iMinFilter != 2) rOut += " MinFilter 'Nearest'";
    if (pSurface->iMagFilter != 2) rOut += " MagFilter 'Nearest'";
    // Clamping is on unless the text says otherwise, so "off" is written
    // too: a written script reads back the same.
    rOut += pSurface->bClamp ? " Clamp 'True'" : " Clamp 'False'";
    if (pSurface->iESRamOffset != -1) rOut += " ESRamOffset " + std::to_string(pSurface->iESRamOffset);
    if (pSurface->iTiled == 0) rOut += " Linear";
    if (pSurface->iCPUAlloc != 0) rOut += " CPUAlloc";
    rOut += "\n";
  }
  rOut += "\n";
  const auto SurfaceText = [this](int32_t i) {
    return (i >= 0 && static_cast<size_t>(i) < m_Surfaces.size()) ? "'" + m_Surfaces[static_cast<uint32_t>(i)]->strName + "'"
                                                                  : std::string("None");
  };
  for (const auto& pCanvas : m_Canvases) {
    rOut += "Define Canvas '" + pCanvas->strName + "' Colour " + SurfaceText(pCanvas->iColour);
    if (!pCanvas->bResolveColour) rOut += " NoResolve";
    rOut += " Depth " + SurfaceText(pCanvas->iDepth);
    if (!pCanvas->bResolveDepth) rOut += " NoResolve";
    rOut += "\n";
  }
  rOut += "\n";
  std::string strText;
  for (const auto& pPass : m_Passes) {
    rOut += std::string("Define Pass '") + pPass->GetName() + "' ";
    // Has to come before "Using Canvas"; ReadPass looks for a pass code nowhere else.
    if (pPass->GetCode() != 0) rOut += "Code '" + pPass->GetCodeText(strText) + "' ";
    const int32_t iCanvas = pPass->GetCanvas();
    if (iCanvas >= 0 && static_cast<size_t>(iCanvas) < m_Canvases.size())
      rOut += "Using Canvas '" + m_Canvases[static_cast<uint32_t>(iCanvas)]->strName + "' ";
    else
      rOut += "Using Canvas None ";
    if (pPass->GetKind() == ScenePass::kKind_Transparent) rOut += "Transparent ";
    if (pPass->GetKind() == ScenePass::kKind_Opaque) rOut += "Opaque ";
    if (pPass->IsCompositable()) rOut += "Compositable ";
    if (!pPass->IsEnabled()) rOut += "Disabled ";
    if (*pPass->GetShadowFrom()) rOut += std::string("Shadow From '") + pPass->GetShadowFrom() + "' ";
    if (pPass->ClearsColour()) rOut += "Clear Colour(" + pPass->GetClearColourText(strText) + ") ";
    if (pPass->ClearsDepth()) rOut += "Clear Depth ";
    rOut += "\n{";
    // An empty body is "{}": the reader takes nothing else for one.
    if (pPass->GetNumLayers() > 0) rOut += "\n";
    for (uint32_t i = 0; i < pPass->GetNumLayers(); ++i) {
      const int32_t iLayer = pPass->GetLayer(i);
      // An entry that points at no layer is left out of the text.
      if (iLayer < 0 || static_cast<size_t>(iLayer) >= m_Layers.size()) continue;
      const SceneLayer* pLayer = m_Layers[static_cast<uint32_t>(iLayer)].get();
      rOut += "\t";
      if (!pLayer->IsEnabled()) rOut += "Disabled ";
      int32_t iSort[2];
      pLayer->GetSortOrders(&iSort[0], &iSort[1]);
      // The default pair, State and BackToFront, is left out because the reader assumes it. The
      // range tests keep the lookup inside the four names.
      if ((iSort[0] != 0 || iSort[1] != 1) && iSort[0] >= 0 && iSort[0] < 4 && iSort[1] >= 0 && iSort[1] < 4)
        rOut += std::string("Sort(") + kSceneScriptSortNames[iSort[0]] + "," + kSceneScriptSortNames[iSort[1]] + ") ";
      if (pLayer->GetCode() != 0) rOut += "Code '" + pLayer->GetCodeText(strText) + "' ";
      if (pLayer->GetDRMarker() != 0) rOut += "DRMarker " + std::to_string(pLayer->GetDRMarker()) + " ";
      rOut += pLayer->GetReferenceText(strText);
      rOut += " ";
      // Calls follow their layer, since the reader ties each one to the layer listed last.
      for (uint32_t c = 0; c < pLayer->GetNumCallbacks(); ++c) {
        rOut += "\n\tCall Function '" + pLayer->GetCallbackName(c) + "'";
        const std::string strArgument = pLayer->GetCallbackArgument(c);
        if (!strArgument.empty()) rOut += "('" + strArgument + "')";
      }
      rOut += "\n";
    }
    rOut += "}\n";
  }
  return rOut;
}

HRESULT SceneScript::Resize(int32_t iWidth, int32_t iHeight) {
  // Comes first, as Recompute measures against the stored screen size.
  SetScreenSize(iWidth, iHeight);
  const auto Recompute = [this](SceneSurface* pSurface) {
    if (m_pfnSurfaceResize) m_pfnSurfaceResize(pSurface->strName.c_str());
    // Evaluates the kept text again: "1/2" was 960 on a 1920 wide screen and becomes 640 at 1280,
    // while "1024" stays 1024. If the text cannot be evaluated, the old size remains.
    const char* p = pSurface->strWidthText.c_str();
    int32_t iValue = pSurface->iWidth;
    bool bRelative = false;
    if (SceneScriptReader::ReadRelative(p, m_iScreenWidth, &iValue, &bRelative))
      pSurface->iWidth = static_cast<int16_t>(iValue);
    p = pSurface->strHeightText.c_str();
    iValue = pSurface->iHeight;
    if (SceneScriptReader::ReadRelative(p, m_iScreenHeight, &iValue, &bRelative)) {
      pSurface->iHeight = static_cast<int16_t>(iValue);
      pSurface->bScreenRelative = bRelative;
    }
  };
  // Surfaces are reached through the passes, so one used by several passes is worked out, and its
  // callback called, once for each; the result is the same every time.
  for (const auto& pPass : m_Passes) {
    QEB_ASSERT(pPass != NULL);
    float fWidth = static_cast<float>(m_iScreenWidth);
    float fHeight = static_cast<float>(m_iScreenHeight);
    bool bChanged = false;
    const int32_t iCanvas = pPass->GetCanvas();
    const SceneCanvas* pCanvas =
        (iCanvas >= 0 && static_cast<size_t>(iCanvas) < m_Canvases.size()) ? m_Canvases[static_cast<uint32_t>(iCanvas)].get()
                                                                           : nullptr;
    if (pCanvas) {
      const auto Surface = [this](int32_t i) {
        return (i >= 0 && static_cast<size_t>(i) < m_Surfaces.size()) ? m_Surfaces[static_cast<uint32_t>(i)].get()
                                                                      : nullptr;
      };
      SceneSurface* pColour = Surface(pCanvas->iColour);
      // A relative colour surface also makes the depth surface be worked out again, even when that
      // one is not marked relative. With both present, the viewport takes the depth surface's
      // size.
      if (pColour && pColour->bScreenRelative) {
        bChanged = true;
        Recompute(pColour);
        fWidth = pColour->iWidth;
        fHeight = pColour->iHeight;
      }
      SceneSurface* pDepth = Surface(pCanvas->iDepth);
      if (!pDepth) {
        // Nothing relative was found, so the pass keeps its viewport and its render canvas; the
        // same holds for the last branch below.
        if (!bChanged) continue;
      } else if (pDepth->bScreenRelative || bChanged) {
        Recompute(pDepth);
        fWidth = pDepth->iWidth;
        fHeight = pDepth->iHeight;
      } else {
        continue;
      }
    }
    pPass->SetViewport(0.0f, 0.0f, fWidth, fHeight);
    if (pPass->GetRenderCanvas()) {
      // The renderer names a pass's render canvas after the pass's canvas.
      if (m_pfnRenderCanvasResize) m_pfnRenderCanvasResize(pCanvas ? pCanvas->strName.c_str() : pPass->GetName());
      // Setting the same index again releases the render canvas made for the old size. The
      // callback above runs while the pass still holds it.
      pPass->SetCanvas(pPass->GetCanvas());
    }
  }
  // The new sizes may no longer agree. A failure shows in GetCheckFailure, not in the value
  // returned here.
  Validate();
  return 0;
}
