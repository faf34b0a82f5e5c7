/*
 * Turns the settings of a random landscape into a 64-bit number and back, and draws new settings
 * at random. Decoding reads a text as a number, cuts it into bit fields and folds them into the
 * ranges that the theme registry and ThemeMan report; encoding packs the current values the other
 * way. Theme, land type and variation are settled in that order, since each lookup needs the one
 * before. Setters and random draws clear the validity flag, and a decode or an encode sets it
 * again. The source of random world seeds is shared by all objects.
 */
#include "game/world/RLGRules.h"

#include <cinttypes>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/world/ThemeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

namespace RLGRulesLocal {
enum : uint32_t {
  kField_WorldSeed,
  kField_Theme,
  kField_LandType,
  kField_Variation,
  kField_WorldSize,
  kField_Buildings,
  kField_Reserved
};

uint32_t ExtractField(uint64_t uData, uint32_t uOffset, uint32_t bitsInData) {
  QEB_ASSERT(bitsInData <= 32);
  // The shift is done in 64 bits so that a width of 32 gives a full mask; a 32-bit shift by 32
  // would be undefined. For 0x500000007, offset 32 and width 4 yield 5.
  const uint64_t uMask = (uint64_t{1} << bitsInData) - 1;
  return static_cast<uint32_t>((uData >> uOffset) & uMask);
}

// The value is masked to its width, so that no field spills into the next.
void InsertField(uint64_t& uData, uint32_t uOffset, uint32_t bitsInData, uint32_t uValue) {
  QEB_ASSERT(bitsInData <= 32);
  const uint64_t uMask = ((uint64_t{1} << bitsInData) - 1) << uOffset;
  uData = (uData & ~uMask) | ((uint64_t{uValue} << uOffset) & uMask);
}

uint32_t DefaultRandomSeed(uint32_t uDraw) { return uDraw % 32767u; }
RLGRules::RandomSeedSource g_pfnRandomSeedSource = &DefaultRandomSeed;

// The value of a user seed text: decimal digits are read as a number
// (wrapping), anything else is hashed (h * 33 xor byte, from 5381).
uint64_t UserSeedValue(const XString& text) {
  // A sign or a space is enough to make the text a hashed one. An empty text contains no other
  // character than digits, so it reads as 0.
  const char* psz = text.c_str();
  bool bDigits = true;
  for (const char* p = psz; *p; ++p)
    if (*p < '0' || *p > '9') {
      bDigits = false;
      break;
    }
  uint64_t uValue = 0;
  if (bDigits) {
    for (const char* p = psz; *p; ++p) uValue = uValue * 10u + static_cast<uint64_t>(*p - '0');
    return uValue;
  }
  uValue = 5381;
  // The cast to unsigned char keeps bytes above 127 from being sign-extended into the upper bits.
  // The text "a" gives 5381 * 33 = 177573, xor 97 = 177604.
  for (const char* p = psz; *p; ++p) uValue = (uValue * 33u) ^ static_cast<uint64_t>(static_cast<unsigned char>(*p));
  return uValue;
}

XString LowerCase(const XString& name) {
  XString lower(name);
  lower.MakeLower();
  return lower;
}

// Find returns a position, so a name that starts with the word gives 0 and still counts.
bool IsCavern(const XString& templateName) { return templateName.Find("cavern") >= 0; }
}  // namespace RLGRulesLocal

RLGRules::RLGRules() {
  // With the widths in kFieldBits the offsets become 0, 32, 36, 38, 43, 45 and 46, and the last
  // field ends exactly at bit 64. Changing a width moves the fields after it and so changes what
  // existing seeds mean.
  uint32_t uOffset = 0;
  for (uint32_t i = 0; i < kFieldCount; ++i) {
    m_auFieldOffsets[i] = uOffset;
    uOffset += kFieldBits[i];
  }
}

// Delegates to the default constructor because CopyFrom leaves out the field offsets, which have
// to be computed first.
RLGRules::RLGRules(const RLGRules& other) : RLGRules() { CopyFrom(other); }

RLGRules& RLGRules::operator=(const RLGRules& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

RLGRules::~RLGRules() = default;

// A new setting has to be added here too, or copies and assignments will lose it.
void RLGRules::CopyFrom(const RLGRules& other) {
  m_userSeedValid = other.m_userSeedValid;
  m_UserSeedString = other.m_UserSeedString;
  m_Theme = other.m_Theme;
  m_uThemeIndex = other.m_uThemeIndex;
  m_ThemeTemplate = other.m_ThemeTemplate;
  m_uLandTypeIndex = other.m_uLandTypeIndex;
  m_uVariation = other.m_uVariation;
  m_bWorldBuildings = other.m_bWorldBuildings;
  m_iWorldSize = other.m_iWorldSize;
  m_uWorldSeed = other.m_uWorldSeed;
  m_uUserSeed = other.m_uUserSeed;
}

RLGRules* RLGRules::GetInstance() {
  static RLGRules s_Instance;
  return &s_Instance;
}

void RLGRules::SetRandomSeedSource(RandomSeedSource pfnSource) {
  // Null restores the default source, so the pointer can be called without a test.
  RLGRulesLocal::g_pfnRandomSeedSource = pfnSource ? pfnSource : &RLGRulesLocal::DefaultRandomSeed;
}

bool RLGRules::SetFromUserSeed(const XString& text) {
  using namespace RLGRulesLocal;
  // Without the repetition below, a short seed would leave theme, land type and the options at 0.
  // Seed 21 (binary 10101) becomes 21 in both halves: world seed 21, theme field 5, land type
  // field 1, and the remaining fields 0.
  uint64_t uValue = UserSeedValue(text);
  // A short seed is repeated in the upper half.
  if (uValue <= 0xFFFFFFFFull) uValue = (uValue << 32) + uValue;
  auto field = [&](uint32_t uField) { return ExtractField(uValue, m_auFieldOffsets[uField], kFieldBits[uField]); };

  // Everything is decoded into a copy first: a text that cannot be decoded
  // leaves the rules as they were (the counts below are divisors).
  const WSRM_ThemeManager* pThemes = (&WSRM_System::GetInstance()->GetThemeManager());
  const uint32_t kThemeCount = pThemes->GetThemeCount();
  const uint32_t maxOptions = 1u << kFieldBits[kField_Theme];
  QEB_ASSERT(kThemeCount <= maxOptions);
  if (kThemeCount == 0) {
    QEB_ASSERT(0 && "RLGRules::SetFromUserSeed: the theme registry holds no theme");
    return false;
  }
  uint32_t t = field(kField_Theme);
  // Themes are numbered from 1. With 10 themes, 1 to 10 stay as they are, so an encoded index
  // comes back unchanged, while 13 becomes 13 % 10 + 1 = 4 and 0 becomes 1.
  if (t > kThemeCount || t == 0) t = (t % kThemeCount) + 1;
  const XString theme = LowerCase(XString(pThemes->GetThemeName(t)));

  const uint32_t kLandTypeCount = ThemeMan::GetLandTypeCount(theme.c_str());
  QEB_ASSERT(kLandTypeCount <= (1u << kFieldBits[kField_LandType]));
  if (kLandTypeCount == 0) {
    QEB_ASSERT(0 && "RLGRules::SetFromUserSeed: the theme has no land type");
    return false;
  }
  const uint32_t uLandType = field(kField_LandType) % kLandTypeCount;
  const uint32_t kVariationCount = ThemeMan::GetVariationCount(theme.c_str(), uLandType);
  QEB_ASSERT(kVariationCount <= (1u << kFieldBits[kField_Variation]));
  if (kVariationCount == 0) {
    QEB_ASSERT(0 && "RLGRules::SetFromUserSeed: the land type has no variation");
    return false;
  }
  const uint32_t uVariation = field(kField_Variation) % kVariationCount;

  m_UserSeedString = text;
  m_uUserSeed = uValue;
  m_uWorldSeed = field(kField_WorldSeed);
  // The theme must be set before the template, whose indices are looked up within it. Both setters
  // clear the validity flag, so the flag is set after them.
  SetTheme(theme);
  SetThemeTemplate(ThemeMan::GetSeedTemplateName(theme.c_str(), uLandType, uVariation));
  // A cavern has the fixed size 2 whatever the seed says. Otherwise the two bits are folded into 0
  // to 2, so 3 becomes 0.
  m_iWorldSize = IsCavern(m_ThemeTemplate) ? 2 : static_cast<int32_t>(field(kField_WorldSize) % 3u);
  m_bWorldBuildings = field(kField_Buildings) != 0;
  m_userSeedValid = true;
  return true;
}

bool RLGRules::EncodeUserSeed() {
  using namespace RLGRulesLocal;
  // A theme field of 0 decodes as theme 1, so a theme index that does not
  // fit its bits could never come back from the seed.
  if (m_uThemeIndex >= (1u << kFieldBits[kField_Theme])) {
    QEB_ASSERT(0 && "RLGRules::EncodeUserSeed: the theme index does not fit the user seed's 4 bits");
    return false;
  }
  // The order must match kFieldBits and the field enum, because the loop below pairs values,
  // widths and offsets by index.
  const uint32_t auValues[kFieldCount] = {m_uWorldSeed,
                                          m_uThemeIndex,
                                          m_uLandTypeIndex,
                                          m_uVariation,
                                          static_cast<uint32_t>(m_iWorldSize),
                                          m_bWorldBuildings ? 1u : 0u,
                                          0u};
  uint64_t uSeed = 0;
  for (uint32_t i = 0; i < kFieldCount; ++i) InsertField(uSeed, m_auFieldOffsets[i], kFieldBits[i], auValues[i]);
  m_uUserSeed = uSeed;
  m_UserSeedString.Format("%" PRIu64, uSeed);
  m_userSeedValid = true;
  return true;
}

XString RLGRules::GetUserSeedString() const {
  // Setters clear the flag but leave the old text in place, so after a change EncodeUserSeed has
  // to run before this text describes the rules.
  QEB_ASSERT(m_userSeedValid);
  return m_UserSeedString;
}

void RLGRules::SetTheme(const XString& name) {
  m_Theme = RLGRulesLocal::LowerCase(name);
  const int32_t iThemeIndex = WSRM_System::GetInstance()->GetThemeManager().FindThemeIndexByName(m_Theme.c_str());
  // A name the registry does not know gets index 0, which is no theme's number. The template and
  // its indices still belong to the previous theme until SetThemeTemplate or a random draw
  // follows.
  m_uThemeIndex = static_cast<uint8_t>(iThemeIndex < 0 ? 0 : iThemeIndex);
  m_userSeedValid = false;
}

void RLGRules::SetThemeTemplate(const XString& name) {
  m_ThemeTemplate = name;
  // A template the theme does not list counts as the first land type and variation.
  const int32_t iLandType = ThemeMan::FindLandTypeIndex(m_Theme.c_str(), name.c_str());
  const int32_t iVariation = ThemeMan::FindVariationIndex(m_Theme.c_str(), name.c_str());
  m_uLandTypeIndex = static_cast<uint8_t>(iLandType < 0 ? 0 : iLandType);
  m_uVariation = static_cast<uint8_t>(iVariation < 0 ? 0 : iVariation);
  m_userSeedValid = false;
}

void RLGRules::SetWorldSeed(uint32_t uSeed) {
  m_uWorldSeed = uSeed;
  m_userSeedValid = false;
}

void RLGRules::SetWorldBuildings(bool bBuildings) {
  m_bWorldBuildings = bBuildings;
  m_userSeedValid = false;
}

void RLGRules::SetWorldSize(int32_t iSize) {
  // Size 3 is stored as 2 because a decode would fold it to 3 % 3 = 0 and the seed would give
  // another size. Other values are stored as they come.
  m_iWorldSize = iSize == 3 ? 2 : iSize;
  m_userSeedValid = false;
}

void RLGRules::SetWorldOptions(bool bBuildings, int32_t iSize) {
  SetWorldBuildings(bBuildings);
  SetWorldSize(iSize);
}

void RLGRules::Randomise() {
  const WSRM_ThemeManager* pThemes = (&WSRM_System::GetInstance()->GetThemeManager());
  // The added 1 turns the drawn index into a theme number, which starts at 1.
  const uint32_t t = 1 + QebLogicalRandomIndex(pThemes->GetThemeCount());
  const char* pThemeClass = pThemes->GetThemeName(t);
  QEB_ASSERT(pThemeClass != nullptr);
  if (!pThemeClass) return;
  SetTheme(XString(pThemeClass));
  RandomiseForTheme(XString(pThemeClass));
}

void RLGRules::RandomiseForTheme(const XString& name) {
  SetTheme(name);
  uint32_t landTypeCount = ThemeMan::GetLandTypeCount(m_Theme.c_str());
  QEB_ASSERT(landTypeCount <= kLandscapeTypeCount);
  // A fourth land type is reachable by seed only: the draw stays within the
  // weight table.
  if (landTypeCount > kLandscapeTypeCount) landTypeCount = kLandscapeTypeCount;
  uint32_t uTotal = 0;
  for (uint32_t i = 0; i < landTypeCount; ++i) uTotal += kLandTypeWeights[i];
  const uint32_t uLandType = PickWeightedLandType(QebGraphicalRandomIndex(uTotal), landTypeCount);
  // RandomiseVariation reads the theme and this index, so both must be set before the call. It
  // picks the template as well, which is why the size is drawn after it; a cavern uses no size
  // draw, so the graphical random sequence then advances by one draw less.
  m_uLandTypeIndex = static_cast<uint8_t>(uLandType);
  RandomiseVariation();
  m_iWorldSize = RLGRulesLocal::IsCavern(m_ThemeTemplate) ? 2 : static_cast<int32_t>(QebGraphicalRandom() % 3u);
  m_bWorldBuildings = true;
  m_userSeedValid = false;
}

uint32_t RLGRules::PickWeightedLandType(uint32_t r, uint32_t landTypeCount) {
  if (landTypeCount > kLandscapeTypeCount) landTypeCount = kLandscapeTypeCount;
  uint32_t c = 0;
  for (uint32_t i = 0; i < landTypeCount; ++i) {
    const uint32_t w = kLandTypeWeights[i];
    // Both ends are included and the first match wins, so a draw of 0 to 99 gives type 0 for 0 to
    // 45, type 1 for 46 to 55 and type 2 for 56 to 99. The test for a positive weight keeps a type
    // of weight 0 from matching when r equals c.
    if (w > 0 && c <= r && r <= c + w) return i;
    c += w;
  }
  return 0;
}

void RLGRules::RandomiseVariation() {
  // The world seed is redrawn together with the variation. It comes from the logical random
  // source, whereas the variation uses the graphical one.
  m_uWorldSeed = RLGRulesLocal::g_pfnRandomSeedSource(QebLogicalRandom());
  const uint32_t uCount = ThemeMan::GetVariationCount(m_Theme.c_str(), m_uLandTypeIndex);
  m_uVariation = static_cast<uint8_t>(QebGraphicalRandomIndex(uCount));
  // The template is assigned directly, since both indices are already known and SetThemeTemplate
  // would only look them up again.
  m_ThemeTemplate = ThemeMan::GetSeedTemplateName(m_Theme.c_str(), m_uLandTypeIndex, m_uVariation);
  m_userSeedValid = false;
}

XString RLGRules::GetDescription() const {
  XString text;
  // The validity flag is not consulted, so after a setter the line can show the seed of the
  // earlier rules beside the new values.
  text.Format(
      "UserSeedString='%s' UserSeed=%" PRIu64 " WorldSeed=%u Theme=%s[%u] ThemeTemplate=%s LandTypeIndex=%u[Variation=%u]",
      m_UserSeedString.c_str(), m_uUserSeed, m_uWorldSeed, m_Theme.c_str(), static_cast<uint32_t>(m_uThemeIndex),
      m_ThemeTemplate.c_str(), static_cast<uint32_t>(m_uLandTypeIndex), static_cast<uint32_t>(m_uVariation));
  return text;
}
