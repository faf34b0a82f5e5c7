/*
 * Answers what a key types, whether it is a dead key and what to call it, using a keymap compiled
 * by libxkbcommon. KeySym is the common step: it maps an engine key code and modifiers to a
 * keysym, which KeyText, IsDeadKey and KeyName then turn into their answers. Create builds a
 * layout and refuses one that types nothing, while Current and SetCurrent manage a shared layout
 * for the process. One mutex guards that shared pointer, and each layout has another for its own
 * queries.
 */
#include "sys/input/SysKeyboardLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <mutex>

#include "sys/input/SysKeyCodes.h"

namespace sys {

struct KeyboardLayout::Impl {
  xkb_context* pContext = nullptr;
  xkb_keymap* pKeymap = nullptr;
  xkb_mod_mask_t uShiftMask = 0;
  xkb_mod_mask_t uCapsMask = 0;
  xkb_mod_mask_t uNumMask = 0;
  xkb_mod_mask_t uLevel3Mask = 0;
  // libxkbcommon's reference counts are not atomic: one query at a time.
  mutable std::mutex mutex;

  // Either pointer may be null, because Create drops a half-built Impl when a step fails.
  ~Impl() {
    if (pKeymap) xkb_keymap_unref(pKeymap);
    if (pContext) xkb_context_unref(pContext);
  }
};

namespace {

xkb_mod_mask_t ModMask(xkb_keymap* pKeymap, const char* pszName) {
  const xkb_mod_index_t i = xkb_keymap_mod_get_index(pKeymap, pszName);
  // Turns a modifier's index into its bit. A modifier the keymap lacks gives 0, so setting it
  // later changes nothing.
  return i == XKB_MOD_INVALID ? 0u : (1u << i);
}

// The spacing form of each accent that a dead key types on its own.
struct DeadKey {
  uint32_t uSym;
  char16_t cSpacing;
};
constexpr DeadKey kDeadKeys[] = {
    {XKB_KEY_dead_grave, u'\u0060'},
    {XKB_KEY_dead_acute, u'\u00B4'},
    {XKB_KEY_dead_circumflex, u'\u005E'},
    {XKB_KEY_dead_tilde, u'\u007E'},
    {XKB_KEY_dead_macron, u'\u00AF'},
    {XKB_KEY_dead_breve, u'\u02D8'},
    {XKB_KEY_dead_abovedot, u'\u02D9'},
    {XKB_KEY_dead_diaeresis, u'\u00A8'},
    {XKB_KEY_dead_abovering, u'\u02DA'},
    {XKB_KEY_dead_doubleacute, u'\u02DD'},
    {XKB_KEY_dead_caron, u'\u02C7'},
    {XKB_KEY_dead_cedilla, u'\u00B8'},
    {XKB_KEY_dead_ogonek, u'\u02DB'},
    {XKB_KEY_dead_iota, u'\u037A'},
    {XKB_KEY_dead_belowdot, u'\u002E'},
    {XKB_KEY_dead_hook, u'\u02C0'},
    {XKB_KEY_dead_horn, u'\u031B'},
    {XKB_KEY_dead_stroke, u'\u002F'},
    {XKB_KEY_dead_semivoiced_sound, u'\u309C'},
    {XKB_KEY_dead_voiced_sound, u'\u309B'},
};

char16_t DeadKeySpacing(uint32_t uSym) {
  for (const DeadKey& d : kDeadKeys)
    if (d.uSym == uSym) return d.cSpacing;
  return 0;
}

// The range is wider than kDeadKeys: XKB_KEY_dead_greek, for one, is a dead key without a spacing
// form, so IsDeadKey is true for it while KeyText gives an empty string.
bool IsDeadSym(uint32_t uSym) { return uSym >= XKB_KEY_dead_grave && uSym <= XKB_KEY_dead_greek; }

void AppendUtf16(std::u16string& s, uint32_t uCp) {
  if (uCp < 0x10000) {
    s.push_back(static_cast<char16_t>(uCp));
  } else if (uCp <= 0x10FFFF) {
    // Above U+FFFF a character takes a surrogate pair. U+1F600 becomes 0xF600 here, whose upper
    // bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    uCp -= 0x10000;
    s.push_back(static_cast<char16_t>(0xD800 + (uCp >> 10)));
    s.push_back(static_cast<char16_t>(0xDC00 + (uCp & 0x3FF)));
  }
}

std::mutex g_currentMutex;
std::shared_ptr<const KeyboardLayout> g_pCurrent;
bool g_bDefaultTried = false;

}  // namespace

KeyboardLayout::KeyboardLayout(std::unique_ptr<Impl> pImpl, std::string sName)
    : m_pImpl(std::move(pImpl)), m_sName(std::move(sName)) {}

KeyboardLayout::~KeyboardLayout() = default;

std::shared_ptr<const KeyboardLayout> KeyboardLayout::Create(const std::string& sLayout,
                                                             const std::string& sVariant,
                                                             const std::string& sModel,
                                                             const std::string& sOptions) {
  auto pImpl = std::make_unique<Impl>();
  pImpl->pContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!pImpl->pContext) return nullptr;
  xkb_context_set_log_level(pImpl->pContext, XKB_LOG_LEVEL_CRITICAL);

  xkb_rule_names names{};
  // Null, unlike an empty string, asks libxkbcommon for its default, which the XKB_DEFAULT_
  // environment variables can set.
  names.layout = sLayout.empty() ? nullptr : sLayout.c_str();
  names.variant = sVariant.empty() ? nullptr : sVariant.c_str();
  names.model = sModel.empty() ? nullptr : sModel.c_str();
  names.options = sOptions.empty() ? nullptr : sOptions.c_str();
  pImpl->pKeymap = xkb_keymap_new_from_names(pImpl->pContext, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!pImpl->pKeymap) return nullptr;

  // An unknown layout name makes libxkbcommon fall back to nothing useful:
  // refuse a keymap whose letter keys type nothing.
  pImpl->uShiftMask = ModMask(pImpl->pKeymap, XKB_MOD_NAME_SHIFT);
  pImpl->uCapsMask = ModMask(pImpl->pKeymap, XKB_MOD_NAME_CAPS);
  pImpl->uNumMask = ModMask(pImpl->pKeymap, XKB_MOD_NAME_NUM);
  pImpl->uLevel3Mask = ModMask(pImpl->pKeymap, "Mod5");

  std::string sName = sLayout;
  // Only finds a name to report for the default layout; the keymap is already compiled by now.
  if (sName.empty()) {
    const char* pszEnv = std::getenv("XKB_DEFAULT_LAYOUT");
    sName = (pszEnv && *pszEnv) ? pszEnv : "us";
  }
  std::shared_ptr<const KeyboardLayout> pLayout(new KeyboardLayout(std::move(pImpl), sName));
  // Tested through KeyText, so the masks and the keymap must be in place first. One of the two
  // keys typing something is enough.
  if (pLayout->KeyText(key::kA, KeyModifiers{}).empty() && pLayout->KeyText(key::k1, KeyModifiers{}).empty())
    return nullptr;
  return pLayout;
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::Current() {
  std::lock_guard<std::mutex> lock(g_currentMutex);
  if (!g_pCurrent && !g_bDefaultTried) {
    // Set before trying, so that when both attempts fail later calls return null at once instead
    // of compiling again each time.
    g_bDefaultTried = true;
    g_pCurrent = Create({});
    if (!g_pCurrent) g_pCurrent = Create("us");
  }
  return g_pCurrent;
}

// Passing null brings the default back: the flag is cleared, so the next Current builds it anew.
// Callers still holding the old layout keep it alive through their shared_ptr.
void KeyboardLayout::SetCurrent(std::shared_ptr<const KeyboardLayout> pLayout) {
  std::lock_guard<std::mutex> lock(g_currentMutex);
  g_pCurrent = std::move(pLayout);
  g_bDefaultTried = false;
}

uint32_t KeyboardLayout::KeySym(uint8_t uKeyCode, const KeyModifiers& mods) const {
  const uint32_t uXkb = NativeKeycodeFromKeyCode(uKeyCode);
  if (uXkb == 0) return XKB_KEY_NoSymbol;
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  // A new state for each query means no modifier carries over from an earlier one. The lock lasts
  // until after the unref, since the state holds a reference to the keymap.
  xkb_state* pState = xkb_state_new(m_pImpl->pKeymap);
  if (!pState) return XKB_KEY_NoSymbol;
  xkb_mod_mask_t uDepressed = 0, uLocked = 0;
  if (mods.bShift) uDepressed |= m_pImpl->uShiftMask;
  if (mods.bAltGr) uDepressed |= m_pImpl->uLevel3Mask;
  if (mods.bCapsLock) uLocked |= m_pImpl->uCapsMask;
  if (mods.bNumLock) uLocked |= m_pImpl->uNumMask;
  // Shift and AltGr go in as held, Caps Lock and Num Lock as locked. The layout arguments are all
  // 0, so with several layouts in the keymap the first one is used.
  xkb_state_update_mask(pState, uDepressed, 0, uLocked, 0, 0, 0);
  const xkb_keysym_t uSym = xkb_state_key_get_one_sym(pState, uXkb);
  xkb_state_unref(pState);
  return uSym;
}

std::u16string KeyboardLayout::KeyText(uint8_t uKeyCode, const KeyModifiers& mods) const {
  std::u16string s;
  const uint32_t uSym = KeySym(uKeyCode, mods);
  if (uSym == XKB_KEY_NoSymbol) return s;
  if (IsDeadSym(uSym)) {
    if (const char16_t c = DeadKeySpacing(uSym)) s.push_back(c);
    return s;
  }
  // Control characters other than Delete do come through, such as U+000D for Return, so a text
  // field has to expect them.
  const uint32_t uCp = xkb_keysym_to_utf32(uSym);
  // The Delete key types nothing in a text field, whatever its keysym says.
  if (uCp == 0 || uCp == 0x7F) return s;
  AppendUtf16(s, uCp);
  return s;
}

bool KeyboardLayout::IsDeadKey(uint8_t uKeyCode, const KeyModifiers& mods) const {
  return IsDeadSym(KeySym(uKeyCode, mods));
}

std::string KeyboardLayout::KeyName(uint8_t uKeyCode) const {
  // Fixed names win over the layout. Other keys are named by what they type unmodified, in upper
  // case: the key that types "a" is named "A".
  if (const char* pszFixed = KeyCodeFixedName(uKeyCode)) return pszFixed;
  uint32_t uSym = KeySym(uKeyCode, KeyModifiers{});
  if (uSym == XKB_KEY_NoSymbol) return {};
  if (IsDeadSym(uSym)) {
    const char16_t c = DeadKeySpacing(uSym);
    return c ? Utf8FromUtf16Unit(c) : std::string();
  }
  uSym = xkb_keysym_to_upper(uSym);
  char buf[16] = {};
  const int n = xkb_keysym_to_utf8(uSym, buf, sizeof buf);
  // The count includes the closing null, so "A" gives 2 and anything up to 1 is no text or an
  // error. Control characters give no name either.
  if (n <= 1 || static_cast<unsigned char>(buf[0]) < 0x20 || buf[0] == 0x7F) return {};
  return std::string(buf);
}

std::string Utf8FromUtf16Unit(char16_t cUnit) {
  const uint32_t u = cUnit;
  std::string s;
  // Half of a surrogate pair is no character by itself and has no UTF-8 form, so the result is
  // empty.
  if (u >= 0xD800 && u <= 0xDFFF) return s;
  if (u < 0x80) {
    s.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (u >> 6)));
    s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    // Three bytes reach every remaining 16-bit unit: U+309B becomes E3 82 9B, from its top 4,
    // middle 6 and low 6 bits.
    s.push_back(static_cast<char>(0xE0 | (u >> 12)));
    s.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return s;
}

}  // namespace sys
