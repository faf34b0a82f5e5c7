// The rules of one random landscape: the theme, the land type and the
// variation (which name a world template), the world seed that drives the
// generator and the two world options (size and buildings). They convert to
// and from the user seed, a 64-bit number shown to players as decimal text,
// so that a typed or shared seed gives the same landscape again. Any other
// text typed as a seed is hashed into a 64-bit number.
//
// Plain values, used on one thread at a time by their holder.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class RLGRules {
 public:
  // The user seed's fields, least significant first: world seed, theme
  // index, land type, variation, world size, buildings, reserved.
  static constexpr uint32_t kFieldCount = 7;
  static constexpr uint32_t kFieldBits[kFieldCount] = {32, 4, 2, 5, 2, 1, 18};
  // Land types a random draw can choose among, and their weights.
  static constexpr uint32_t kLandscapeTypeCount = 3;
  static constexpr uint32_t kLandTypeWeights[kLandscapeTypeCount] = {45, 10, 45};

  RLGRules();
  RLGRules(const RLGRules& other);
  RLGRules& operator=(const RLGRules& other);
  virtual ~RLGRules();

  // The front end's rules for the random-landscape screens, which the match
  // set-up reads.
  static RLGRules* GetInstance();

  // Where "?RandomSeed" comes from: given the logical draw, the option when
  // it is set, else the draw mod 32767 (the default without a hook). The
  // game installs its options at start-up.
  using RandomSeedSource = uint32_t (*)(uint32_t uDraw);
  static void SetRandomSeedSource(RandomSeedSource pfnSource);

  // Decodes a user seed text into every field. Refused (false, the rules
  // unchanged) when the registry has no theme or the chosen theme no land
  // type or variation to decode into.
  bool SetFromUserSeed(const XString& text);
  // Packs the fields into the user seed and its text. Refused (false, the
  // rules unchanged) when a theme index does not fit its 4 bits.
  bool EncodeUserSeed();
  XString GetUserSeedString() const;
  uint64_t GetUserSeed() const { return m_uUserSeed; }

  void SetTheme(const XString& name);
  void SetThemeTemplate(const XString& name);
  void SetWorldSeed(uint32_t uSeed);
  void SetWorldBuildings(bool bBuildings);
  void SetWorldSize(int32_t iSize);
  void SetWorldOptions(bool bBuildings, int32_t iSize);

  // The land type of a weighted draw r (below the sum of the first
  // landTypeCount weights): the first i with c_i <= r <= c_i + w_i, where c_i
  // sums the weights before i; 0 when none. Only the weight table's types.
  static uint32_t PickWeightedLandType(uint32_t r, uint32_t landTypeCount);

  void Randomise();
  void RandomiseForTheme(const XString& name);
  void RandomiseVariation();

  const XString& GetThemeName() const { return m_Theme; }
  const XString& GetThemeTemplate() const { return m_ThemeTemplate; }
  uint8_t GetThemeIndex() const { return m_uThemeIndex; }
  uint8_t GetLandTypeIndex() const { return m_uLandTypeIndex; }
  uint8_t GetVariation() const { return m_uVariation; }
  uint32_t GetWorldSeed() const { return m_uWorldSeed; }
  int32_t GetWorldSize() const { return m_iWorldSize; }
  bool GetWorldBuildings() const { return m_bWorldBuildings; }
  bool IsUserSeedValid() const { return m_userSeedValid; }

  // One line for logs.
  XString GetDescription() const;

 private:
  void CopyFrom(const RLGRules& other);

  bool m_userSeedValid = false;
  XString m_UserSeedString;
  XString m_Theme;
  uint8_t m_uThemeIndex = 0;
  XString m_ThemeTemplate;
  uint8_t m_uLandTypeIndex = 0;
  uint8_t m_uVariation = 0;
  bool m_bWorldBuildings = true;
  int32_t m_iWorldSize = 2;
  uint32_t m_uWorldSeed = 0;
  uint64_t m_uUserSeed = 0;
  // Bit offsets of the fields: running sums of kFieldBits.
  uint32_t m_auFieldOffsets[kFieldCount] = {};
};
