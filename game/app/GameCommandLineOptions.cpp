#include "game/app/GameCommandLineOptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/app/GameOptions.h"
#include "qeb/xbase/XResourceLog.h"

namespace {

// A value of decimal digits only (no sign, space or fraction) from the
// lowest to the highest allowed.
bool ReadWholeNumber(const char* pszValue, uint32_t uLowest, uint32_t uHighest, uint32_t& uOut) {
  if (*pszValue < '0' || *pszValue > '9') return false;
  char* pszEnd = nullptr;
  errno = 0;
  const unsigned long long u = std::strtoull(pszValue, &pszEnd, 10);
  if (*pszEnd != '\0' || errno != 0 || u < uLowest || u > uHighest) return false;
  uOut = static_cast<uint32_t>(u);
  return true;
}

bool Is(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == '\0') return true;
  }
}

// A decimal integer; 0 when the text is not one (as the C library reads it).
int32_t ToInt(const char* psz) { return static_cast<int32_t>(std::strtol(psz, nullptr, 10)); }

}  // namespace

void GameCommandLineOptions::ParseArgument(const char* pszArgument) {
  if (pszArgument == nullptr) return;
  const char* pszColon = std::strchr(pszArgument, ':');
  if (pszColon == nullptr) {
    ParseOption(pszArgument, "");
    return;
  }
  const std::string strName(pszArgument, static_cast<size_t>(pszColon - pszArgument));
  ParseOption(strName.c_str(), pszColon + 1);
}

void GameCommandLineOptions::ReplaceDefine(const char* pszName, int32_t iValue) {
  char szDefine[64];
  std::snprintf(szDefine, sizeof(szDefine), "%s=%d", pszName, iValue);
  const size_t uLength = std::strlen(pszName);
  for (std::string& strDefine : m_ShaderDefines) {
    if (strDefine.compare(0, uLength, pszName) == 0) {
      strDefine = szDefine;
      return;
    }
  }
  m_ShaderDefines.emplace_back(szDefine);
}

void GameCommandLineOptions::ParseOption(const char* pszName, const char* pszValue) {
  if (pszName == nullptr) return;
  if (pszValue == nullptr) pszValue = "";
  if (m_bExpectLobby) {
    m_bExpectLobby = false;
    m_LobbyId = std::strtoull(pszName, nullptr, 10);
    return;
  }
  if (Is(pszName, "/CONFIG")) {
    if (m_pfnConfig != nullptr) m_pfnConfig(pszValue);
    return;
  }
  if (Is(pszName, "/DEMOEVENT")) {
    if (Is(pszValue, "PCGAMER"))
      GameOptions::SetUint("DemoEvent", 1);
    else if (Is(pszValue, "GDC"))
      GameOptions::SetUint("DemoEvent", 2);
    else if (Is(pszValue, "PRESS"))
      GameOptions::SetUint("DemoEvent", 3);
  }
  if (Is(pszName, "/UI_MODE") && Is(pszValue, "DEMO")) GameOptions::SetBool("DemoMode", true);

  struct Flag {
    const char* pszOption;
    const char* pszKey;
    bool bValue;
  };
  static const Flag kFlags[] = {
      {"/NOTITLESCREEN", "NoTitleScreen", true},
      {"/USEDEVANALYTICS", "UseDevAnalytics", true},
      {"/NETSTATS", "NetStats", true},
      {"/NETSTATSMINI", "NetStatsMini", true},
      {"/DISABLEACHIEVEMENTS", "AchvsEnabled", false},
      {"/FORCESAVEONBOOT", "ForceSaveOnBoot", true},
      {"/RESETREWARDS", "ResetRewards", true},
      {"/NOSOUND", "NoSound", true},
      {"/NOCURSOR", "HideCursor", true},
      {"/NOMUSIC", "NoMusic", true},
      {"/STARTUPMOVIE", "StartUpMovie", true},
  };
  if (Is(pszName, "/NOMOVIES")) return GameOptions::SetUint("ShowMovies", 0);
  if (Is(pszName, "/SHOWMOVIES")) return GameOptions::SetUint("ShowMovies", 1);
  if (Is(pszName, "/ONLINEHOST")) {
    m_strOnlineHost = *pszValue != '\0' ? pszValue : "(empty)";
    return;
  }
  if (Is(pszName, "/ONLINEFIND")) {
    m_bOnlineFind = true;
    return;
  }
  if (Is(pszName, "/WORKSHOPSYNC")) {
    m_bWorkshopSync = true;
    return;
  }
  if (Is(pszName, "/ONLINECHAT")) {
    m_bOnlineChat = true;
    return;
  }
  if (Is(pszName, "/ONLINEKICK")) {
    m_bOnlineKick = true;
    return;
  }
  if (Is(pszName, "/ONLINESAY")) {
    m_strOnlineSay = pszValue;
    return;
  }
  if (Is(pszName, "/ONLINESCHEME")) {
    m_strOnlineScheme = pszValue;
    return;
  }
  if (Is(pszName, "/PLATFORMTRACE")) {
    if (*pszValue != '\0') m_PlatformTraceRealms.emplace_back(pszValue);
    return;
  }
  if (Is(pszName, "/PLACEMENTSEED")) {
    // A scripted run plays the same match each time: the placement seed
    // (who opens, where the creatures stand, the first crates) is fixed
    // instead of taken from the clock.
    uint32_t uSeed = 0;
    if (ReadWholeNumber(pszValue, 0, 0xFFFFFFFFu, uSeed))
      GameOptions::SetUint("PlacementSeed", uSeed);
    else
      std::printf("GameCommandLineOptions: /PLACEMENTSEED:%s is not a whole number below 2^32; the clock seeds "
                  "the match\n",
                  pszValue);
    return;
  }
  if (Is(pszName, "/NETFORCEDESYNC")) {
    // A developer's test of the state repair: after that turn this device's
    // state is changed by one byte, and the repair has to mend it.
    uint32_t uTurn = 0;
    if (ReadWholeNumber(pszValue, 1, 100000, uTurn))
      GameOptions::SetUint("NetForceDesyncTurn", uTurn);
    else
      std::printf("GameCommandLineOptions: /NETFORCEDESYNC:%s is not a turn from 1 to 100000; no desync is forced\n",
                  pszValue);
    return;
  }
  if (Is(pszName, "/DEVSERVER")) {
    m_bDevServer = true;
    return;
  }
  for (const Flag& flag : kFlags) {
    if (!Is(pszName, flag.pszOption)) continue;
    GameOptions::SetBool(flag.pszKey, flag.bValue);
    return;
  }
  // Replays: the file to record into, the file to play (names below the
  // replay folder, without ".pqxr") and that folder (a host path).
  static const char* const kReplayOptions[][2] = {{"/REPLAYRECORD", "ReplayRecord"},
                                                  {"/REPLAYPLAYBACK", "ReplayPlayback"},
                                                  {"/REPLAYFOLDER", "ReplayFolder"}};
  for (const auto& option : kReplayOptions) {
    if (!Is(pszName, option[0])) continue;
    GameOptions::SetText(option[1], pszValue);
    return;
  }
  // The run's sound is rendered into this host file (a test's loopback
  // device) instead of a sound device.
  if (Is(pszName, "/AUDIOLOOPBACK")) {
    GameOptions::SetText("AudioLoopbackFile", pszValue);
    return;
  }
  // The microphone mode of this device's players in place of their saved
  // one (a developer's run has no profiles): one digit, 0 (always on) to 5
  // (always off); anything else is ignored and the saved mode stays in use.
  if (Is(pszName, "/MICMODE")) {
    if (pszValue[0] >= '0' && pszValue[0] <= '5' && pszValue[1] == '\0')
      GameOptions::SetUint("MicMode", static_cast<uint32_t>(pszValue[0] - '0'));
    else
      std::printf("GameCommandLineOptions: /MICMODE:%s is not a microphone mode (0 to 5): ignored\n",
                  pszValue);
    return;
  }
  // Each round's per-tick logical checksums go to this host file.
  if (Is(pszName, "/TICKSUMS")) {
    GameOptions::SetText("TickSumsFile", pszValue);
    return;
  }
  // Every resource asked for by name is noted from here on, and the list
  // goes to this host file when the game ends.
  if (Is(pszName, "/RESOURCELOG")) {
    if (*pszValue == '\0') return;
    GameOptions::SetText("ResourceLogFile", pszValue);
    XResourceLog::Start();
    return;
  }
  if (Is(pszName, "/NETSTATS_SNAP_PERIOD")) {
    GameOptions::SetUint("NetStatsCRCFrameSnapPeriod",
                         static_cast<uint32_t>(std::strtoul(pszValue, nullptr, 10)));
    return;
  }
  if (Is(pszName, "/NORENDER")) {
    m_bRenderEnabled = false;
    return;
  }
  if (Is(pszName, "/LOCALE")) {
    if (Is(pszValue, "US"))
      m_Region = 1;
    else if (Is(pszValue, "EUROPE"))
      m_Region = 0;
    else if (Is(pszValue, "KOREA"))
      m_Region = 2;
    else if (Is(pszValue, "JAPAN"))
      m_Region = 3;
    return;
  }
  if (Is(pszName, "/AA")) m_Graphics.m_AntiAliasing = Is(pszValue, "Fxaa") ? 1 : 0;
  if (Is(pszName, "/WaterQuality")) m_Graphics.m_WaterQuality = Is(pszValue, "High") ? 1 : 0;
  if (Is(pszName, "/Particles")) m_Graphics.m_Particles = std::strtof(pszValue, nullptr);
  if (Is(pszName, "/SkyBox")) m_Graphics.m_SkyBox = ToInt(pszValue) != 0;
  if (Is(pszName, "/WindParticles")) m_Graphics.m_WindParticles = ToInt(pszValue) != 0;
  if (Is(pszName, "/PostProcessingBloom")) m_Graphics.m_Bloom = ToInt(pszValue) != 0;
  if (Is(pszName, "/AmbientOcclusion")) {
    m_Graphics.m_AmbientOcclusion = ToInt(pszValue) != 0 || Is(pszValue, "TRUE") || Is(pszValue, "ON");
    ReplaceDefine("-DAMBIENT_OCCLUSION", m_Graphics.m_AmbientOcclusion ? 1 : 0);
  }
  if (Is(pszName, "/BackgroundBlur")) m_Graphics.m_BackgroundBlur = ToInt(pszValue) != 0;
  if (Is(pszName, "/ShadowQuality")) {
    int32_t iQuality = 4;
    if (Is(pszValue, "Off"))
      iQuality = 0;
    else if (Is(pszValue, "Low"))
      iQuality = 1;
    else if (Is(pszValue, "Medium"))
      iQuality = 2;
    else if (Is(pszValue, "High"))
      iQuality = 3;
    m_Graphics.m_ShadowQuality = iQuality;
    ReplaceDefine("-DSHADOW_QUALITY", iQuality);
  }
  if (Is(pszName, "+connect_lobby")) {
    m_bExpectLobby = true;
    return;
  }
  if (Is(pszName, "/LoadingScreenUpdateTime")) return;
  if (m_pfnEngine != nullptr) m_pfnEngine(pszName, pszValue);
}
