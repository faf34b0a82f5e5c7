/*
 * Turns script text into two sorted lists of timed changes and hands them out as their clocks
 * advance. Parse cuts the text into lines and words, lets a helper for the device fill a
 * ScriptedKey, and files it under match ticks or UI frames. Each list has a cursor that only moves
 * forward until the next Parse. TakeDueUi stops at a wait, which the caller then finds with
 * GetDueWait and passes with MeetWait. Meeting a wait moves the base that later UI ticks count
 * from, so stored UI ticks are relative to their stretch and become absolute frames only when
 * handed out.
 */
#include "sys/input/SysKeyScript.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sys {

namespace {

// A carriage return counts as space, so text with CRLF line ends reads the same: Parse cuts at the
// line feed and the '\r' left over vanishes here.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next word of the line (empty at its end).
std::string_view NextWord(std::string_view& rLine) {
  size_t uStart = 0;
  while (uStart < rLine.size() && IsSpace(rLine[uStart])) ++uStart;
  size_t uEnd = uStart;
  while (uEnd < rLine.size() && !IsSpace(rLine[uEnd])) ++uEnd;
  const std::string_view word = rLine.substr(uStart, uEnd - uStart);
  // Drops the word and the space before it from the caller's view. At the end of the line further
  // calls keep giving an empty word, which is how the parsers check that nothing follows. The word
  // points into the script text and copies nothing.
  rLine.remove_prefix(uEnd);
  return word;
}

// A whole number no greater than uMax: decimal, or hexadecimal after "0x".
bool ParseNumber(std::string_view word, uint32_t uMax, bool bHexAllowed, uint32_t& rValue) {
  uint32_t uBase = 10;
  // A bare "0x" has no digits to strip the prefix from, so it stays decimal and fails on the 'x'.
  if (bHexAllowed && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    uBase = 16;
    word.remove_prefix(2);
  }
  // Counts digits after any prefix, leading zeros included, so an eleven-digit "00000000001" is
  // refused although its value is small.
  if (word.empty() || word.size() > 10) return false;
  uint64_t uValue = 0;
  for (const char c : word) {
    uint32_t uDigit = 0;
    if (c >= '0' && c <= '9')
      uDigit = static_cast<uint32_t>(c - '0');
    else if (uBase == 16 && c >= 'a' && c <= 'f')
      uDigit = static_cast<uint32_t>(c - 'a' + 10);
    else if (uBase == 16 && c >= 'A' && c <= 'F')
      uDigit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    uValue = uValue * uBase + uDigit;
    // Checked after each digit, so the 64-bit sum can't overflow however the word goes on. With
    // uMax 255, "300" runs 3, 30, 300 and fails at the third digit. rValue is left alone on
    // failure.
    if (uValue > uMax) return false;
  }
  rValue = static_cast<uint32_t>(uValue);
  return true;
}

// Folds only a, and only ASCII letters, so b must be given in lower case: the keywords and name
// tables compared here all are. "DOWN" matches "down", but a capital in b could never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = a[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (ca != b[i]) return false;
  }
  return true;
}

// A signed whole number of at most uMax in size.
bool ParseSigned(std::string_view word, uint32_t uMax, int32_t& rValue) {
  const bool bNegative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  uint32_t u = 0;
  if (!ParseNumber(word, uMax, false, u)) return false;
  // The cast needs uMax to fit an int32_t, as the mouse's 100000 does. A lone sign has already
  // failed as an empty number, and so has a second sign such as "+-5".
  rValue = bNegative ? -static_cast<int32_t>(u) : static_cast<int32_t>(u);
  return true;
}

// Returns false so that Parse can report and leave in one statement. The text is cut at 159
// characters, so a message has to fit in that together with its line number.
bool Fail(std::string& strWhy, uint32_t uLine, const char* pszWhat) {
  char szText[160];
  std::snprintf(szText, sizeof(szText), "line %u: %s", uLine, pszWhat);
  strWhy = szText;
  return false;
}

// A pad axis's position: an optional sign, whole units and at most six
// decimals ("0.8", "-1", "+.25"), read without the locale.
bool ParseAxisValue(std::string_view word, float& rValue) {
  const bool bNegative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.remove_prefix(1);
  const size_t uDot = word.find('.');
  const std::string_view whole = word.substr(0, uDot);
  const std::string_view decimals = uDot == std::string_view::npos ? std::string_view() : word.substr(uDot + 1);
  // One side of the point may be empty, so ".5" and "1." both pass while "." and a lone sign do
  // not. The six decimals keep uScale at 1000000 or less.
  if ((whole.empty() && decimals.empty()) || whole.size() > 1 || decimals.size() > 6) return false;
  uint32_t uWhole = 0, uDecimals = 0, uScale = 1;
  if (!whole.empty() && !ParseNumber(whole, 9, false, uWhole)) return false;
  if (!decimals.empty() && !ParseNumber(decimals, 999999, false, uDecimals)) return false;
  // The scale comes from the number of decimals, not from their value, so leading zeros count:
  // "0.05" gives 5 over 100, and "-.25" gives 25 over 100, negated at the end.
  for (size_t i = 0; i < decimals.size(); ++i) uScale *= 10;
  const double dValue = uWhole + static_cast<double>(uDecimals) / uScale;
  rValue = static_cast<float>(bNegative ? -dValue : dValue);
  return true;
}

// Gives the index of the name, which the callers store as the change's uKey. The order of a name
// table is therefore part of its meaning, and -1 stands for no match.
template <size_t N>
int FindName(std::string_view word, const char* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (EqualsNoCase(word, names[i])) return static_cast<int>(i);
  return -1;
}

bool ParseState(std::string_view word, bool& rPressed) {
  if (EqualsNoCase(word, "down"))
    rPressed = true;
  else if (EqualsNoCase(word, "up"))
    rPressed = false;
  else
    return false;
  return true;
}

// The rest of a mouse line; null when it is good, else what is wrong.
const char* ParseMouse(std::string_view line, ScriptedKey& rChange) {
  std::string_view what = NextWord(line);
  // "button" is optional, and once it is given only a button may follow: "mouse button wheel"
  // falls to the last branch and is refused, as wheel is not among the button names.
  const bool bButton = EqualsNoCase(what, "button");
  if (bButton) what = NextWord(line);
  // Both words are read before the kind is known. Each branch must then account for the second
  // one, since the check at the end only sees words after it.
  const std::string_view first = NextWord(line);
  const std::string_view second = NextWord(line);
  const int32_t iMax = KeyScript::kMaxMouseCounts;
  if (!bButton && EqualsNoCase(what, "wheel")) {
    rChange.eKind = ScriptedKey::kMouseWheel;
    if (!ParseSigned(first, iMax, rChange.iX) || !second.empty())
      return "a wheel turn is one whole number from -100000 to 100000";
    // The turn is stored in both fields, so a reader of either gets it.
    rChange.iY = rChange.iX;
  } else if (!bButton && EqualsNoCase(what, "move")) {
    rChange.eKind = ScriptedKey::kMouseMove;
    if (!ParseSigned(first, iMax, rChange.iX) || !ParseSigned(second, iMax, rChange.iY))
      return "a mouse move is two whole numbers from -100000 to 100000";
  } else {
    rChange.eKind = ScriptedKey::kMouseButton;
    static constexpr const char* kButtons[] = {"left", "right", "middle"};
    const int iButton = FindName(what, kButtons);
    if (iButton < 0) return "the mouse's change is a button (left, right, middle), \"wheel\" or \"move\"";
    rChange.uKey = static_cast<uint8_t>(iButton);
    if (!ParseState(first, rChange.bPressed)) return "the state must be \"down\" or \"up\"";
    if (!second.empty()) return "a change is a tick, a key and a state, and no more";
  }
  if (!NextWord(line).empty()) return "a change is a tick, a key and a state, and no more";
  return nullptr;
}

// The rest of a pad line; null when it is good, else what is wrong.
const char* ParsePad(std::string_view line, ScriptedKey& rChange) {
  uint32_t uPad = 0;
  // A pad number is one digit's worth, 0 to kMaxPads - 1, and decimal only.
  if (!ParseNumber(NextWord(line), KeyScript::kMaxPads - 1, false, uPad)) return "the pad is a number from 0 to 9";
  rChange.uPad = static_cast<uint8_t>(uPad);
  const std::string_view what = NextWord(line);
  if (EqualsNoCase(what, "attach")) {
    rChange.eKind = ScriptedKey::kPadAttach;
  } else if (EqualsNoCase(what, "detach")) {
    rChange.eKind = ScriptedKey::kPadDetach;
  } else if (EqualsNoCase(what, "button")) {
    rChange.eKind = ScriptedKey::kPadButton;
    const int iButton = FindName(NextWord(line), kPadButtonNames);
    if (iButton < 0)
      return "the pad's button is one of a b x y back guide start leftstick rightstick leftshoulder "
             "rightshoulder dpup dpdown dpleft dpright";
    rChange.uKey = static_cast<uint8_t>(iButton);
    if (!ParseState(NextWord(line), rChange.bPressed)) return "the state must be \"down\" or \"up\"";
  } else if (EqualsNoCase(what, "axis")) {
    rChange.eKind = ScriptedKey::kPadAxis;
    const int iAxis = FindName(NextWord(line), kPadAxisNames);
    if (iAxis < 0) return "the pad's axis is one of leftx lefty rightx righty lefttrigger righttrigger";
    rChange.uKey = static_cast<uint8_t>(iAxis);
    // Triggers sit after the sticks in kPadAxisNames, so the index alone tells them apart:
    // lefttrigger is 4 and takes 0 to 1, while righty is 3 and takes -1 to 1.
    const bool bTrigger = iAxis >= kFirstPadTriggerAxis;
    if (!ParseAxisValue(NextWord(line), rChange.fValue) || rChange.fValue > 1.0f ||
        rChange.fValue < (bTrigger ? 0.0f : -1.0f))
      return bTrigger ? "a trigger's position is a number from 0 to 1" : "a stick's position is a number from -1 to 1";
  } else {
    return "the pad's change is \"attach\", \"detach\", \"button\" or \"axis\"";
  }
  if (!NextWord(line).empty()) return "a pad's change has nothing after it";
  return nullptr;
}

// The rest of a key line; null when it is good, else what is wrong.
const char* ParseKey(std::string_view key, std::string_view line, ScriptedKey& rChange) {
  uint32_t uKey = 0;
  // Zero is refused on its own because ParseNumber only has an upper limit. A line with a tick and
  // nothing else also ends here, its empty key failing as a number.
  if (!ParseNumber(key, 255, true, uKey) || uKey == 0) return "the key must be an engine key code from 1 to 255";
  rChange.uKey = static_cast<uint8_t>(uKey);
  if (!ParseState(NextWord(line), rChange.bPressed)) return "the state must be \"down\" or \"up\"";
  if (!NextWord(line).empty()) return "a change is a tick, a key and a state, and no more";
  return nullptr;
}

// A shot's name: 1 to kMaxShotName letters, digits, "_" or "-".
bool IsShotName(std::string_view name) {
  if (name.empty() || name.size() > KeyScript::kMaxShotName) return false;
  for (const char c : name) {
    const bool bGood = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-';
    if (!bGood) return false;
  }
  return true;
}

// A scene's name: the rest of the line without the spaces around it, 1 to
// kMaxSceneName printable characters.
bool TakeSceneName(std::string_view line, std::string_view& rName) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
  // The length is in bytes and is taken after trimming, so outer spaces don't count towards it.
  // The name is still a view into the text; Parse copies it when it stores the wait.
  if (line.empty() || line.size() > KeyScript::kMaxSceneName) return false;
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  rName = line;
  return true;
}

}  // namespace

bool KeyScript::Parse(std::string_view text, std::string& strWhy) {
  // Everything is emptied before reading, and the results below are built in locals and moved in
  // only at the end. A failure on any line thus leaves an empty script rather than half of one.
  m_Changes.clear();
  m_UiChanges.clear();
  m_ShotNames.clear();
  m_WaitScenes.clear();
  m_bProgramClock = false;
  m_uNext = m_uNextUi = 0;
  m_uUiBase = 0;
  m_uWaitsMet = 0;
  std::vector<ScriptedKey> changes, uiChanges;
  std::vector<std::string> shotNames, waitScenes;
  uint32_t uStretchLastTick = 0;  // the latest UI frame line of this stretch
  bool bProgramClock = false;
  bool bFirstLine = true;
  uint32_t uLastTick = 0;
  uint32_t uLine = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in a message matches the text as an
    // editor shows it.
    ++uLine;
    const size_t uEnd = text.find('\n');
    std::string_view line = text.substr(0, uEnd);
    // The last line may lack its line feed; the whole rest is then removed, which ends the loop.
    text.remove_prefix(uEnd == std::string_view::npos ? text.size() : uEnd + 1);
    // The cut comes before any word is read, so '#' can't be part of a scene's name either.
    if (const size_t uHash = line.find('#'); uHash != std::string_view::npos) line = line.substr(0, uHash);
    std::string_view tick = NextWord(line);
    if (tick.empty()) continue;
    // Only lines with a word on them reach this point, so blanks and comments may stand before
    // "clock program".
    const bool bFirst = bFirstLine;
    bFirstLine = false;
    if (EqualsNoCase(tick, "clock")) {
      if (!bFirst) return Fail(strWhy, uLine, "\"clock program\" is the script's first line");
      if (!EqualsNoCase(NextWord(line), "program") || !NextWord(line).empty())
        return Fail(strWhy, uLine, "the only clock a script can choose is \"clock program\"");
      bProgramClock = true;
      continue;
    }
    ScriptedKey change;
    if (EqualsNoCase(tick, "ui")) {
      if (bProgramClock)
        return Fail(strWhy, uLine, "a script on the program clock times every line by it, with no \"ui\"");
      change.bUiFrame = true;
      tick = NextWord(line);
      if (!ParseNumber(tick, kMaxTick, false, change.uTick))
        return Fail(strWhy, uLine, "the UI frame must be a whole number from 0 to 100000000");
    } else if (!ParseNumber(tick, kMaxTick, false, change.uTick)) {
      return Fail(strWhy, uLine, "the tick must be a whole number from 0 to 100000000");
    }
    if (bProgramClock) {
      if (change.uTick < uLastTick)
        return Fail(strWhy, uLine, "a script on the program clock gives its lines in tick order");
      uLastTick = change.uTick;
      // From here on a program clock line is an ordinary UI frame line, so it shares the waits,
      // stretches and hand-out of those.
      change.bUiFrame = true;
    }
    const std::string_view device = NextWord(line);
    const bool bLobbyWait = EqualsNoCase(device, "lobby");
    if (EqualsNoCase(device, "wait") || bLobbyWait) {
      if (!change.bUiFrame)
        return Fail(strWhy, uLine,
                    bLobbyWait ? "a wait is timed by the UI frames: \"ui <frame> lobby <players>\""
                               : "a wait is timed by the UI frames: \"ui <frame> wait <scene>\"");
      std::string_view scene;
      if (bLobbyWait) {
        uint32_t uPlayers = 0;
        // Zero is refused because uLobbyPlayers uses it to mark a wait for a scene.
        if (!ParseNumber(NextWord(line), kMaxLobbyPlayers, false, uPlayers) || uPlayers == 0 ||
            !NextWord(line).empty())
          return Fail(strWhy, uLine, "a lobby's wait names its players: a whole number from 1 to 6, nothing after it");
        change.uLobbyPlayers = static_cast<uint8_t>(uPlayers);
      } else if (!TakeSceneName(line, scene)) {
        return Fail(strWhy, uLine, "a wait names its scene: 1 to 64 printable characters");
      }
      // A wait must be the latest of its stretch. It holds back everything behind it, so an
      // earlier line sorted after it would be stuck until the wait was met.
      if (change.uTick < uStretchLastTick)
        return Fail(strWhy, uLine, "a wait's frame is at or after those of the lines before it");
      if (waitScenes.size() >= kMaxWaits) return Fail(strWhy, uLine, "a script waits at most 256 times");
      if (changes.size() + uiChanges.size() >= kMaxChanges)
        return Fail(strWhy, uLine, "a script holds at most 65536 changes");
      change.eKind = ScriptedKey::kWait;
      change.uWait = static_cast<uint16_t>(waitScenes.size());
      // Taken before the name is added, so the wait belongs to the stretch it ends and the lines
      // after it get the next number. The first wait is in stretch 0, what follows it in stretch
      // 1.
      change.uStretch = static_cast<uint16_t>(waitScenes.size());
      // A lobby wait adds an empty name, which keeps uWait a valid index for both kinds of wait.
      waitScenes.emplace_back(scene);
      uiChanges.push_back(change);
      // The lines after it count from the frame it is met.
      uStretchLastTick = uLastTick = 0;
      continue;
    }
    if (change.bUiFrame) {
      change.uStretch = static_cast<uint16_t>(waitScenes.size());
      // UI lines may be written out of order within a stretch, so the latest frame is tracked
      // rather than the last one written.
      uStretchLastTick = std::max(uStretchLastTick, change.uTick);
    }
    const bool bQuit = EqualsNoCase(device, "quit");
    if (bQuit) change.eKind = ScriptedKey::kQuit;
    if (EqualsNoCase(device, "shot")) {
      const std::string_view name = NextWord(line);
      if (!IsShotName(name) || !NextWord(line).empty())
        return Fail(strWhy, uLine, "a shot's name is 1 to 64 letters, digits, \"_\" or \"-\", and nothing after it");
      if (std::find(shotNames.begin(), shotNames.end(), name) != shotNames.end())
        return Fail(strWhy, uLine, "each shot has a name of its own");
      if (shotNames.size() >= kMaxShots) return Fail(strWhy, uLine, "a script takes at most 256 shots");
      change.eKind = ScriptedKey::kShot;
      change.uShot = static_cast<uint16_t>(shotNames.size());
      shotNames.emplace_back(name);
    }
    // Shots and quits are settled here first, since they have no device parser. Any word that is
    // not a known device is tried as a key code.
    const char* pszWrong = change.eKind == ScriptedKey::kShot ? nullptr
                           : bQuit ? (NextWord(line).empty() ? nullptr : "a quit has nothing after it")
                           : EqualsNoCase(device, "mouse") ? ParseMouse(line, change)
                           : EqualsNoCase(device, "pad") ? ParsePad(line, change)
                                                         : ParseKey(device, line, change);
    if (pszWrong) return Fail(strWhy, uLine, pszWrong);
    if (changes.size() + uiChanges.size() >= kMaxChanges)
      return Fail(strWhy, uLine, "a script holds at most 65536 changes");
    (change.bUiFrame ? uiChanges : changes).push_back(change);
  }
  const auto byTick = [](const ScriptedKey& a, const ScriptedKey& b) { return a.uTick < b.uTick; };
  // The sort must be stable: changes of one tick keep the order they were written in, such as a
  // press and release on the same tick.
  std::stable_sort(changes.begin(), changes.end(), byTick);
  // Each stretch in tick order, the wait that ends it last.
  std::stable_sort(uiChanges.begin(), uiChanges.end(), [](const ScriptedKey& a, const ScriptedKey& b) {
    // The stretch is compared first because ticks restart after a wait. "ui 900 wait X" followed
    // by "ui 40 28 down" keeps that order, though 40 is less than 900.
    return a.uStretch != b.uStretch ? a.uStretch < b.uStretch : a.uTick < b.uTick;
  });
  m_Changes = std::move(changes);
  m_UiChanges = std::move(uiChanges);
  m_ShotNames = std::move(shotNames);
  m_WaitScenes = std::move(waitScenes);
  m_bProgramClock = bProgramClock;
  strWhy.clear();
  return true;
}

// Hands out everything up to uTick, so skipped ticks lose nothing: with changes at 600 and 660, a
// first call at 700 appends both in order. rOut is added to, not cleared.
void KeyScript::TakeDue(uint32_t uTick, std::vector<ScriptedKey>& rOut) {
  while (m_uNext < m_Changes.size() && m_Changes[m_uNext].uTick <= uTick) rOut.push_back(m_Changes[m_uNext++]);
}

namespace {
// A UI frame line's frame: its tick from the frame its stretch began.
uint64_t UiFrameOf(const ScriptedKey& change, uint32_t uBase) { return uint64_t{uBase} + change.uTick; }
}  // namespace

// A wait blocks the cursor even when its frame has come; only MeetWait moves past it. After a wait
// is met, call this again for the same frame to get the lines at tick 0 of the new stretch.
void KeyScript::TakeDueUi(uint32_t uFrame, std::vector<ScriptedKey>& rOut) {
  while (m_uNextUi < m_UiChanges.size() && m_UiChanges[m_uNextUi].eKind != ScriptedKey::kWait &&
         UiFrameOf(m_UiChanges[m_uNextUi], m_uUiBase) <= uFrame) {
    ScriptedKey change = m_UiChanges[m_uNextUi++];
    // The copy handed out carries the absolute frame while the stored change keeps its relative
    // tick. For a wait met at frame 950, a line at 40 comes out as 990. The sum is made in 64 bits
    // and capped, so it can't wrap to an early frame.
    change.uTick = static_cast<uint32_t>(std::min<uint64_t>(UiFrameOf(change, m_uUiBase), UINT32_MAX));
    rOut.push_back(change);
  }
}

// Looks only at the next change, so lines before the wait must be taken first or this stays null.
// For a lobby wait it points to an empty string, not null. The pointer is good until the next
// Parse.
const std::string* KeyScript::GetDueWait(uint32_t uFrame) const {
  if (m_uNextUi >= m_UiChanges.size()) return nullptr;
  const ScriptedKey& next = m_UiChanges[m_uNextUi];
  if (next.eKind != ScriptedKey::kWait || UiFrameOf(next, m_uUiBase) > uFrame) return nullptr;
  return &m_WaitScenes[next.uWait];
}

// Tells the two kinds of due wait apart: a result above 0 means lobby, while 0 with a non-null
// GetDueWait means a scene.
uint32_t KeyScript::GetDueLobbyPlayers(uint32_t uFrame) const {
  return GetDueWait(uFrame) != nullptr ? m_UiChanges[m_uNextUi].uLobbyPlayers : 0u;
}

// Does nothing unless a wait is due at uFrame, so an early call can't skip changes.
void KeyScript::MeetWait(uint32_t uFrame) {
  if (GetDueWait(uFrame) == nullptr) return;
  ++m_uNextUi;
  ++m_uWaitsMet;
  // The base is the frame the wait was met, not the one it was written for: a wait at 900 met at
  // 950 makes later lines count from 950.
  m_uUiBase = uFrame;
}

std::string KeyScript::GetShotFileName(const ScriptedKey& shot) const {
  if (shot.eKind != ScriptedKey::kShot || shot.uShot >= m_ShotNames.size()) return {};
  return m_ShotNames[shot.uShot] + ".bmp";
}

bool KeyScript::GetNextShotTick(bool bUiClock, uint32_t& rTick) const {
  const std::vector<ScriptedKey>& changes = bUiClock ? m_UiChanges : m_Changes;
  for (size_t i = bUiClock ? m_uNextUi : m_uNext; i < changes.size(); ++i) {
    // Behind a wait no frame can be worked out, so the rest is only searched for whether a shot
    // exists at all. UINT32_MAX with true means one is still to come; false means none is left.
    if (bUiClock && changes[i].eKind == ScriptedKey::kWait) {
      // Its frame is known once the wait before it is met.
      for (size_t j = i + 1; j < changes.size(); ++j) {
        if (changes[j].eKind != ScriptedKey::kShot) continue;
        rTick = UINT32_MAX;
        return true;
      }
      return false;
    }
    if (changes[i].eKind != ScriptedKey::kShot) continue;
    rTick = bUiClock ? static_cast<uint32_t>(std::min<uint64_t>(UiFrameOf(changes[i], m_uUiBase), UINT32_MAX))
                     : changes[i].uTick;
    return true;
  }
  return false;
}

// Relies on the pad kinds being last in ScriptedKey::Kind. It looks at the whole script, so the
// answer doesn't change as changes are handed out.
bool KeyScript::UsesPads() const {
  const auto isPad = [](const ScriptedKey& c) { return c.eKind >= ScriptedKey::kPadButton; };
  return std::any_of(m_Changes.begin(), m_Changes.end(), isPad) ||
         std::any_of(m_UiChanges.begin(), m_UiChanges.end(), isPad);
}

}  // namespace sys
