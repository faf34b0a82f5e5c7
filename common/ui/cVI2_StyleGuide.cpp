/*
 * Turns the text of the style guide into named styles grouped by item type, and answers lookups on
 * them. Load reads the file and hands its bytes to LoadFromText, which splits them into keyword
 * and value lines and passes these to a Parser. The Parser remembers the current sound set, item
 * type, style and state, so what a line acts on depends on the lines before it: type, then style,
 * then state, then properties. A style joins the guide as soon as it is named and is filled in
 * place afterwards. Pointers from FindStyle last until Clear.
 */
#include "common/ui/cVI2_StyleGuide.h"

#include <cstring>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_ListText.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_StyleGuideDetail {

// Longest value kept of a field of the guide.
constexpr size_t kMaxField = cVI2_StyleState::kTextSize - 1;

// One set of sounds that new styles start with. strName is compared with the bracketed text of a
// type line to choose the set.
struct DefaultSounds {
  std::string strName;
  cVUZ_String select;
  cVUZ_String highlight;
};

bool Contains(const std::string& s, const char* pszWord) { return s.find(pszWord) != std::string::npos; }

// The keyword's text between its brackets.
std::string Inner(const std::string& strKeyword) {
  // "[button]" has 8 characters, so 6 are taken from index 1: "button". The size test keeps size()
  // - 2 from wrapping round on a shorter keyword.
  return strKeyword.size() >= 2 ? strKeyword.substr(1, strKeyword.size() - 2) : std::string();
}

// A quoted value, trimmed; false (reported) when it is not quoted. A value
// longer than a field is cut with a report.
bool QuotedValue(const std::string& strValue, std::string& rOut, size_t uLineNo) {
  // A cut value still counts as a success. Trimming comes last, so a true result can carry an
  // empty text, which callers test for themselves.
  bool bCut = false;
  const bool bGot = cVUZ_ListText::ScanQuoted(strValue.c_str(), rOut, kMaxField, bCut);
  QEB_ASSERT(bGot && "ret==1");
  if (!bGot) return false;
  if (bCut) VUZ_Warning("cVI2_StyleGuide --> line %u: a value longer than %u bytes was cut", 
                        static_cast<unsigned>(uLineNo), static_cast<unsigned>(kMaxField));
  cVUZ_ListText::Trim(rOut);
  return true;
}

// "%s", trimmed and in lower case.
std::string WordValue(const std::string& strValue) {
  const char* p = strValue.c_str();
  std::string strWord;
  const bool bGot = cVUZ_ListText::ScanWord(p, strWord, kMaxField);
  QEB_ASSERT(bGot && "ret==1");
  cVUZ_ListText::Trim(strWord);
  cVUZ_ListText::ToLower(strWord);
  return strWord;
}

// An empty value leaves the field as it was, so a default or an earlier value survives.
void SetNonEmpty(cVUZ_String& rField, const std::string& strValue) {
  if (!strValue.empty()) rField = strValue.c_str();
}

// The running values of one parse.
struct Parser {
  explicit Parser(cVI2_StyleGuide& rGuide) : guide(rGuide) {}
  cVI2_StyleGuide& guide;
  bool bInSection = false;
  std::vector<DefaultSounds> sounds;
  // An index rather than a pointer, because sounds may move its elements when it grows; -1 until
  // the first set is opened.
  int iSound = -1;
  uint16_t uType = 0;
  // Points at a style held by the guide or by refused, so it stays good for the whole parse in
  // both cases.
  cVI2_Style* pStyle = nullptr;
  cVI2_StyleState* pState = nullptr;
  // Styles the guide refused: their lines still reach them.
  std::vector<std::unique_ptr<cVI2_Style>> refused;
  size_t uLineNo = 0;

  void SectionLine(const std::string& strKeyword, const std::string& strValue) {
    const bool bSelect = Contains(strKeyword, "select");
    if (bSelect || Contains(strKeyword, "highlight")) {
      // A sound line needs a set to go into; one that comes before the first set's name is
      // reported and dropped.
      QEB_ASSERT(iSound >= 0 && "pDefaultSound != nullptr");
      std::string strName;
      if (iSound < 0 || !QuotedValue(strValue, strName, uLineNo)) return;
      SetNonEmpty(bSelect ? sounds[static_cast<size_t>(iSound)].select : sounds[static_cast<size_t>(iSound)].highlight,
                  strName);
      return;
    }
    // Any other keyword inside the section opens a new set under its bracketed name, and the sound
    // lines that follow fill that set.
    sounds.push_back({Inner(strKeyword), {}, {}});
    iSound = static_cast<int>(sounds.size()) - 1;
  }

  void TypeLine(const std::string& strKeyword, uint16_t uNewType) {
    uType = uNewType;
    const std::string strName = Inner(strKeyword);
    // The search runs to the end, so of two sets with the same name the later one is chosen.
    // Without a match iSound keeps its value.
    for (size_t i = 0; i < sounds.size(); ++i)
      if (sounds[i].strName == strName) iSound = static_cast<int>(i);
  }

  void StyleLine(const std::string& strValue) {
    std::string strName;
    if (!QuotedValue(strValue, strName, uLineNo)) return;
    if (strName.empty() || uType == 0) {
      // No name or no item type: nothing to file it under.
      QEB_ASSERT(!strName.empty() && uType != 0 && "cVI2_StyleGuide --> Trying to add with no name or no style");
      pStyle = nullptr;
      pState = nullptr;
      return;
    }
    auto pNew = std::make_unique<cVI2_Style>(strName.c_str());
    // The sounds are copied into the style here, so a later change of the current set does not
    // reach styles already made.
    if (iSound >= 0) {
      pNew->SetSelectSound(sounds[static_cast<size_t>(iSound)].select.c_str());
      pNew->SetHighlightSound(sounds[static_cast<size_t>(iSound)].highlight.c_str());
    }
    pStyle = pNew.get();
    // The old state belongs to the previous style. Without this reset, properties placed before
    // the new style's first state line would be written into it.
    pState = nullptr;
    // AddStyle takes ownership only when it answers true, so the unique_ptr must then let go
    // without deleting. A refused style is kept alive in the parser, since pStyle still points at
    // it, and dies with the parser.
    if (guide.AddStyle(uType, strName.c_str(), pStyle))
      pNew.release();
    else
      refused.push_back(std::move(pNew));
  }

  void StateLine(const std::string& strValue) {
    QEB_ASSERT(pStyle != nullptr && "pStyle != NULL");
    std::string strName;
    if (!pStyle || !QuotedValue(strValue, strName, uLineNo)) return;
    // A name the style already has gives back the existing state, so later properties overwrite
    // its values. An empty name gives null, and the properties after it are reported and dropped.
    pState = pStyle->AddState(strName.c_str());
  }

  // A property of the current state; false (reported) without one.
  bool HaveState() const {
    QEB_ASSERT(pStyle != nullptr && "pStyle != NULL");
    QEB_ASSERT(pState != nullptr && "pStyleState != NULL");
    return pStyle && pState;
  }

  void PropertyLine(const std::string& strKeyword, const std::string& strValue) {
    std::string strText;
    const char* p = strValue.c_str();
    if (Contains(strKeyword, "texture")) {
      if (HaveState() && QuotedValue(strValue, strText, uLineNo) && !strText.empty())
        cVI2_StyleState::CopyText(pState->m_Texture, strText.c_str());
    } else if (Contains(strKeyword, "fontcolour")) {
      if (!HaveState()) return;
      int32_t ai[4] = {};
      int iGot = 0;
      while (iGot < 4 && cVUZ_ListText::ScanInt(p, ai[iGot])) ++iGot;
      // All four numbers are needed; with fewer the state's colour stays unchanged rather than
      // half written.
      QEB_ASSERT(iGot == 4 && "ret==4");
      if (iGot != 4) return;
      // The alpha moves from last to first: "255 128 0 64" is stored as 64, 255, 128, 0.
      pState->m_FontColour[0] = static_cast<uint8_t>(ai[3]);
      pState->m_FontColour[1] = static_cast<uint8_t>(ai[0]);
      pState->m_FontColour[2] = static_cast<uint8_t>(ai[1]);
      pState->m_FontColour[3] = static_cast<uint8_t>(ai[2]);
    } else if (Contains(strKeyword, "scale")) {
      float f = 0.0f;
      const bool bGot = cVUZ_ListText::ScanFloat(p, f);
      QEB_ASSERT(bGot && "ret==1");
      if (bGot && HaveState()) pState->m_Scale = f;
    } else if (Contains(strKeyword, "showtitle")) {
      if (HaveState()) pState->m_bShowTitle = Contains(WordValue(strValue), "true");
    } else if (Contains(strKeyword, "showosk")) {
      if (HaveState()) pState->m_bShowOSK = Contains(WordValue(strValue), "true");
    } else if (Contains(strKeyword, "osktitle")) {
      if (HaveState() && QuotedValue(strValue, strText, uLineNo)) SetNonEmpty(pState->m_OSKTitle, strText);
    } else if (Contains(strKeyword, "align")) {
      if (!HaveState()) return;
      const std::string strWord = WordValue(strValue);
      // WordValue has lowered the case, so "Left" gives 0. Any word but left and right, an empty
      // one included, gives 1, the centre.
      pState->m_Align = strWord == "left" ? 0 : strWord == "right" ? 2 : 1;
    } else if (Contains(strKeyword, "oskdescription")) {
      if (HaveState() && QuotedValue(strValue, strText, uLineNo)) SetNonEmpty(pState->m_OSKDescription, strText);
    } else if (Contains(strKeyword, "oskinstructions")) {
      if (HaveState() && QuotedValue(strValue, strText, uLineNo)) SetNonEmpty(pState->m_OSKInstructions, strText);
    } else if (Contains(strKeyword, "osklength")) {
      int32_t i = 0;
      const bool bGot = cVUZ_ListText::ScanIntAnyBase(p, i);
      QEB_ASSERT(bGot && "ret==1");
      if (bGot && HaveState()) pState->m_OSKLength = i;
    }
  }

  void Line(const std::string& strKeyword, const std::string& strValue) {
    if (Contains(strKeyword, "defaultsounds")) {
      // The same keyword opens and closes the section, so the occurrences must come in pairs: an
      // unpaired one makes the rest of the file read as sound sets.
      bInSection = !bInSection;
      return;
    }
    if (bInSection) {
      SectionLine(strKeyword, strValue);
      return;
    }
    // The order of the rows matters, because a row matches anywhere in the keyword. "tabbutton"
    // also contains "button" and must be tried first, and a keyword such as "[dropdownlist]"
    // counts as a dropdown because that row precedes "list".
    struct TypeRow {
      const char* pszWord;
      uint16_t uType;
    } static const kTypes[] = {
        {"tabbutton", VI2UI_TYPE_TABBUTTON}, {"dropdown", VI2UI_TYPE_DROPDOWN}, {"list", VI2UI_TYPE_LIST},
        {"button", VI2UI_TYPE_BUTTON},       {"textentry", VI2UI_TYPE_TEXT_ENTRY},
    };
    // Types are tested before "style" and "state", so a keyword holding both a type word and
    // "style" is taken as a type line.
    for (const TypeRow& row : kTypes) {
      if (Contains(strKeyword, row.pszWord)) {
        TypeLine(strKeyword, row.uType);
        return;
      }
    }
    if (Contains(strKeyword, "style")) {
      StyleLine(strValue);
    } else if (Contains(strKeyword, "state")) {
      StateLine(strValue);
    } else {
      PropertyLine(strKeyword, strValue);
    }
  }
};

}  // namespace cVI2_StyleGuideDetail

std::string cVI2_StyleGuide::DefaultPath() {
  cVUZ_String path;
  cVUZ_Paths::GetInstance()->GetPath("[SYSTEM]", "<SYSTEM>", path);
  path += "/styleguide.txt";
  path.NormaliseSlashes();
  return path.IsEmpty() ? std::string() : std::string(path.c_str());
}

bool cVI2_StyleGuide::Load() {
  if (m_bLoaded) return true;
  Clear();
  const std::string strPath = DefaultPath();
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pData(strPath.empty() ? nullptr : cVUZ_File::LoadFile(strPath.c_str(), uSize));
  // m_bLoaded stays false here, so the next Load tries the file again.
  if (!pData) {
    VUZ_Warning("No Callback Dbase File is present [%s]", strPath.c_str());
    return false;
  }
  LoadFromText(reinterpret_cast<const char*>(pData.get()), uSize);
  return true;
}

void cVI2_StyleGuide::LoadFromText(const char* pData, uint32_t uSize) {
  Clear();
  // Made after the Clear and gone on return, together with the refused styles it holds.
  cVI2_StyleGuideDetail::Parser parser(*this);
  uint32_t uPos = 0;
  std::string strLine;
  bool bCut = false;
  while (cVUZ_ListText::NextLine(pData, uSize, uPos, strLine, bCut)) {
    // Counted before any line is skipped, so blank and comment lines are included and the reports
    // give the line's true place in the text.
    ++parser.uLineNo;
    if (bCut)
      VUZ_Warning("cVI2_StyleGuide --> line %u is longer than %u bytes and was cut",
                  static_cast<unsigned>(parser.uLineNo), static_cast<unsigned>(cVUZ_ListText::kMaxLine));
    if (strLine.empty() || strLine[0] == '#') continue;
    cVUZ_ListText::Trim(strLine);
    if (strLine.empty()) continue;
    std::string strKeyword, strValue;
    // A line without a complete keyword says nothing to the guide.
    if (!cVUZ_ListText::SplitKeyword(strLine, strKeyword, strValue)) continue;
    parser.Line(strKeyword, strValue);
  }
  // Set last because Clear resets it. It is set even when no line gave a style, so a later Load
  // does not read the file again.
  m_bLoaded = true;
}

// Destroys every style with its states, so pointers obtained from FindStyle or FindState must be
// dropped before this runs.
void cVI2_StyleGuide::Clear() {
  m_pGroups.reset();
  m_bLoaded = false;
}

cVI2_StyleGuide::Group* cVI2_StyleGuide::GroupOf(uint16_t uType) const {
  // Type 7000 maps to group 0 and 7999 to group 999. Before the first AddStyle there are no
  // groups, and the answer is null for every type.
  if (uType < kFirstType || uType >= kFirstType + kNumTypes || !m_pGroups) return nullptr;
  return &m_pGroups[uType - kFirstType];
}

bool cVI2_StyleGuide::AddStyle(uint16_t uType, const char* pszName, cVI2_Style* pStyle) {
  if (!pszName || !pStyle) {
    QEB_ASSERT(0 && "cVI2_StyleGuide --> Trying to add with no name or no style");
    return false;
  }
  if (uType < kFirstType || uType >= kFirstType + kNumTypes) return false;
  // The groups of all 1000 types are allocated together by the first style that gets this far; an
  // unused guide holds none.
  if (!m_pGroups) m_pGroups = std::make_unique<Group[]>(kNumTypes);
  Group& group = m_pGroups[uType - kFirstType];
  if (FindStyle(uType, pszName)) {
    QEB_ASSERT(0 && "cVI2_StyleGuide --> Problem Adding Style");
    return false;
  }
  // With 98 styles held, 99 is below 100 and one more fits; with 99 held the next is refused, so
  // the last slot stays empty.
  if (group.uCount + 1 >= VI2_MAX_STYLES) {
    QEB_ASSERT(group.uCount + 1 < VI2_MAX_STYLES && "m_IDX + 1 < VI2_MAX_STYLES");
    return false;
  }
  // From here the group owns the style, and the caller must not delete it.
  group.apStyles[group.uCount++].reset(pStyle);
  pStyle->SetName(pszName);
  return true;
}

cVI2_Style* cVI2_StyleGuide::FindStyle(uint16_t uType, const char* pszName) const {
  const Group* pGroup = uType && pszName && pszName[0] ? GroupOf(uType) : nullptr;
  if (!pGroup) return nullptr;
  for (uint32_t i = 0; i < pGroup->uCount; ++i)
    if (std::strcmp(pGroup->apStyles[i]->GetName(), pszName) == 0) return pGroup->apStyles[i].get();
  return nullptr;
}

// Only type 0 answers false. A type outside the range, or one without styles, gives true and an
// empty list.
bool cVI2_StyleGuide::GetStyleNames(uint16_t uType, std::vector<cVUZ_String>& rOut) const {
  rOut.clear();
  if (uType == 0) return false;
  if (const Group* pGroup = GroupOf(uType))
    for (uint32_t i = 0; i < pGroup->uCount; ++i) rOut.emplace_back(pGroup->apStyles[i]->GetName());
  return true;
}

uint32_t cVI2_StyleGuide::GetStyleCount(uint16_t uType) const {
  const Group* pGroup = GroupOf(uType);
  return pGroup ? pGroup->uCount : 0;
}
