/*
 * Builds named tables of action name and code pairs and searches them by either half. The built-in
 * keyboard, mouse and pad tables go through Build, which writes each as a data tree and hands it
 * to the constructor that also reads device data, so both kinds pass the same checks. The two
 * finds that give an index scan from the front, and the other two are built on them, so with
 * repeated names or codes the earliest entry wins. Actions are only appended, so an action's index
 * never changes during the device's life.
 */
#include "game/input/InputDevice.h"

#include <cstdio>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/NumberParse.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/StandardWrappers.h"

namespace InputDeviceTables {

struct NamedCode {
  const char* pszName;
  uint32_t uCode;
};

// The keyboard's keys by their scan codes; codes without a key are absent.
constexpr NamedCode kKeyboard[] = {
    {"Escape", 1},         {"1", 2},           {"2", 3},
    {"3", 4},              {"4", 5},           {"5", 6},
    {"6", 7},              {"7", 8},           {"8", 9},
    {"9", 10},             {"0", 11},          {"-", 12},
    {"=", 13},             {"Backspace", 14},  {"Tab", 15},
    {"q", 16},             {"w", 17},          {"e", 18},
    {"r", 19},             {"t", 20},          {"y", 21},
    {"u", 22},             {"i", 23},          {"o", 24},
    {"p", 25},             {"[", 26},          {"]", 27},
    {"Return", 28},        {"Lctrl", 29},      {"a", 30},
    {"s", 31},             {"d", 32},          {"f", 33},
    {"g", 34},             {"h", 35},          {"j", 36},
    {"k", 37},             {"l", 38},          {":", 39},
    {"@", 40},             {"~", 41},          {"Lshift", 42},
    {"#", 43},             {"z", 44},          {"x", 45},
    {"c", 46},             {"v", 47},          {"b", 48},
    {"n", 49},             {"m", 50},          {",", 51},
    {".", 52},             {"/", 53},          {"Rshift", 54},
    {"NumPadMultiply", 55}, {"Latl", 56},      {"Space", 57},
    {"CapsLock", 58},      {"F1", 59},         {"F2", 60},
    {"F3", 61},            {"F4", 62},         {"F5", 63},
    {"F6", 64},            {"F7", 65},         {"F8", 66},
    {"F9", 67},            {"F10", 68},        {"NumLock", 69},
    {"ScrollLock", 70},    {"NumPad7", 71},    {"NumPad8", 72},
    {"NumPad9", 73},       {"NumPadMinus", 74}, {"NumPad4", 75},
    {"NumPad5", 76},       {"NumPad6", 77},    {"NumPadPlus", 78},
    {"NumPad1", 79},       {"NumPad2", 80},    {"NumPad3", 81},
    {"NumPad0", 82},       {"NumPadPeriod", 83}, {"\\", 86},
    {"F11", 87},           {"F12", 88},        {"NumPadEnter", 156},
    {"Rctrl", 157},        {"MsMute", 160},    {"MsCalc", 161},
    {"MsVolumeMinus", 174}, {"MsVolumePlus", 176}, {"MsWebHome", 178},
    {"NumPadDivide", 181}, {"PrintScreen", 183}, {"Ralt", 184},
    {"Pause", 197},        {"Home", 199},      {"Up", 200},
    {"PageUp", 201},       {"Left", 203},      {"Right", 205},
    {"End", 207},          {"Down", 208},      {"PageDown", 209},
    {"Insert", 210},       {"Delete", 211},    {"Lwin", 219},
    {"Rwin", 220},         {"Menu", 221},      {"Sleep", 223},
    {"MsSearch", 229},     {"MsFavourites", 230}, {"MsStop", 232},
    {"MsFoward", 233},     {"MsBack", 234},    {"MsMyComputer", 235},
    {"MsMail", 236},
};
// The row count is pinned so that a row lost or added in an edit stops the build. An action's
// index is its row, so a row inserted in the middle shifts the index of every key after it.
static_assert(sizeof(kKeyboard) / sizeof(kKeyboard[0]) == 118);

// Index and code are different numbers: "MouseLeft" is index 3 but has code 0x80000000. The three
// axes have small codes and the buttons have bit 31 set.
constexpr NamedCode kMouse[] = {
    {"MouseX", 0},          {"MouseY", 1},           {"MouseWheel", 2},
    {"MouseLeft", 0x80000000u}, {"MouseRight", 0x80000001u}, {"MouseMiddle", 0x80000002u},
};

// Buttons have bit 31 set; "DUPLICATE" names a pad binding whose button went
// to another action: no pad message carries its code, so it always reads 0.
constexpr NamedCode kGamePad[] = {
    {"Lbutton", 0x80000004u}, {"Rbutton", 0x80000005u},  {"Back", 0x80000008u},    {"Start", 0x80000009u},
    {"X", 0x80000000u},       {"Y", 0x80000003u},        {"A", 0x80000001u},       {"B", 0x80000002u},
    {"Lstick", 0x8000000Au},  {"Rstick", 0x8000000Bu},   {"Button7", 0x80000006u}, {"Button8", 0x80000007u},
    {"ZAxis", 2},             {"RZAxis", 5},             {"LeftX", 0},             {"LeftY", 1},
    {"RightX", 3},            {"RightY", 4},             {"DpadUp", 0x80000020u},  {"DpadRight", 0x80000021u},
    {"DpadDown", 0x80000022u}, {"DpadLeft", 0x80000023u}, {"Ltrigger", 6},         {"Rtrigger", 7},
    {"DUPLICATE", 0xFFFFFFFFu},
};
// The last row's code equals InputDevice::kNoCode, so on the pad that code is also a valid result:
// GetActionCode(24) gives it without a report, and FindActionByCode finds it at index 24.
static_assert(sizeof(kGamePad) / sizeof(kGamePad[0]) == 25);

// The devices are built the way data would describe them: a node per device
// with a child per action whose value is the code in decimal.
template <size_t N>
InputDevice* Build(const char* pszName, const NamedCode (&table)[N]) {
  // The tree is needed only until the constructor returns, because the device keeps its own
  // strings and codes.
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum();
  pNode->SetName(pszName);
  for (const NamedCode& entry : table) {
    // The largest code, 4294967295, takes 10 digits and a terminator, so 16 bytes hold any 32-bit
    // value.
    char szCode[16];
    std::snprintf(szCode, sizeof(szCode), "%u", entry.uCode);
    pNode->Insert(entry.pszName, szCode);
  }
  // The new device has a reference count of 0. The caller must put it in a counting pointer, as
  // InputSystem::Initialise does, or nothing will ever delete it.
  return new InputDevice(*pNode);
}

}  // namespace InputDeviceTables

// A null name becomes the empty string. The device starts without actions and is filled through
// AddAction.
InputDevice::InputDevice(const char* pszName) : m_sName(pszName ? pszName : "") {}

InputDevice::InputDevice(const QebScript::Datum& rNode) : m_sName(rNode.GetNameText()) {
  // Children past the limit are dropped without a report.
  const uint32_t uCount = rNode.GetChildCount() < kMaxActions ? rNode.GetChildCount() : kMaxActions;
  m_Actions.reserve(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pChild = rNode.GetChild(i);
    // The value is a number whatever its token type (data files write codes
    // bare, the built-in tables as text).
    const char* pszValue = pChild->GetValueText();
    // Starting pEnd at the text lets the test below see "no digits read" as pEnd still being at
    // the start. A null value skips the parse and takes kNoCode.
    const char* pEnd = pszValue;
    uint32_t uCode = pszValue ? QebScript::Strtoul32(pszValue, &pEnd, 0) : kNoCode;
    // The whole text must be a number: "30" gives code 30, while "30x" leaves pEnd on the x and
    // fails. The null test comes first, so neither pointer is read through when there is no value.
    const HRESULT Result = pszValue && *pszValue && pEnd != pszValue && *pEnd == '\0' ? S_OK : E_FAIL;
    if (FAILED(Result)) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "XSUCCEEDED(Result)");
      // The action is kept although its value failed, so it can still be found by name and action
      // i stays child i for those that follow.
      uCode = kNoCode;
    }
    m_Actions.push_back(Action{pChild->GetNameText(), uCode});
  }
  // Each pair is compared once, which for the 118 keys is 6903 comparisons, done only at
  // construction. A code used three times reports three times, and two children whose values
  // failed count as a repeat because both hold kNoCode.
  for (size_t i = 0; i < m_Actions.size(); ++i)
    for (size_t j = i + 1; j < m_Actions.size(); ++j)
      if (m_Actions[i].uCode == m_Actions[j].uCode)
        QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                        "m_Head[i].m_Code != m_Head[j].m_Code");
}

// Unlike the tree constructor this refuses a name already present in any case, but it accepts a
// repeated code without a report.
HRESULT InputDevice::AddAction(const char* pszName, uint32_t uCode) {
  uint32_t uIndex = 0;
  if (!pszName || !*pszName || SUCCEEDED(FindActionByName(pszName, &uIndex)) || m_Actions.size() >= kMaxActions)
    return E_FAIL;
  m_Actions.push_back(Action{pszName, uCode});
  return 0;
}

uint32_t InputDevice::GetActionCode(uint32_t uIndex) const {
  const bool bInRange = uIndex < m_Actions.size();
  if (!bInRange)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_Head + Index < m_Tail");
  // The range is applied again after the report, so a caller that runs on gets kNoCode and not a
  // read past the vector.
  return bInRange ? m_Actions[uIndex].uCode : kNoCode;
}

// The returned text belongs to the action. It is good until the device is deleted or AddAction
// grows the vector, which can move the strings.
const char* InputDevice::GetActionName(uint32_t uIndex) const {
  const bool bInRange = uIndex < m_Actions.size();
  if (!bInRange)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_Head + Index < m_Tail");
  return bInRange ? m_Actions[uIndex].sName.c_str() : nullptr;
}

HRESULT InputDevice::FindActionByName(const char* pszName, uint32_t* pIndex) const {
  if (!pszName) return E_FAIL;
  for (size_t i = 0; i < m_Actions.size(); ++i) {
    if (QebStricmp(m_Actions[i].sName.c_str(), pszName) != 0) continue;
    // The output is written only on success, and a null pIndex turns the call into a plain test
    // for presence.
    if (pIndex) *pIndex = static_cast<uint32_t>(i);
    return 0;
  }
  return E_FAIL;
}

HRESULT InputDevice::FindCodeByName(const char* pszName, uint32_t* pCode) const {
  uint32_t uIndex = 0;
  if (FAILED(FindActionByName(pszName, &uIndex))) return E_FAIL;
  if (pCode) *pCode = m_Actions[uIndex].uCode;
  return 0;
}

HRESULT InputDevice::FindActionByCode(uint32_t uCode, uint32_t* pIndex) const {
  for (size_t i = 0; i < m_Actions.size(); ++i) {
    if (m_Actions[i].uCode != uCode) continue;
    if (pIndex) *pIndex = static_cast<uint32_t>(i);
    return 0;
  }
  return E_FAIL;
}

HRESULT InputDevice::FindNameByCode(uint32_t uCode, const char** ppszName) const {
  uint32_t uIndex = 0;
  if (FAILED(FindActionByCode(uCode, &uIndex))) return E_FAIL;
  // Hands out the device's own text, which lasts as long as a pointer from GetActionName.
  if (ppszName) *ppszName = m_Actions[uIndex].sName.c_str();
  return 0;
}

InputDevice* InputDevice::CreateKeyboard() { return InputDeviceTables::Build("Keyboard", InputDeviceTables::kKeyboard); }
InputDevice* InputDevice::CreateMouse() { return InputDeviceTables::Build("Mouse", InputDeviceTables::kMouse); }
InputDevice* InputDevice::CreateGamePad() { return InputDeviceTables::Build("GamePad", InputDeviceTables::kGamePad); }
