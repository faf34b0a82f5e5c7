// The game's command-line options: turns each option into option-tree
// entries (GameOptions) and graphics settings. Options that the game does
// not take, and those that continue, go on to the engine application's
// option handler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameCommandLineOptions {
 public:
  // The engine application's own handler (display options and the like).
  using EngineHandler = void (*)(const char* pszName, const char* pszValue);
  // Reads a "/CONFIG" file as further arguments.
  using ConfigReader = void (*)(const char* pszFile);

  struct GraphicsSettings {
    int32_t m_AntiAliasing = 0;  // 1: FXAA
    int32_t m_WaterQuality = 0;  // 0 low, 1 high
    float m_Particles = 1.0f;
    bool m_SkyBox = true;
    bool m_WindParticles = true;
    bool m_Bloom = true;
    bool m_AmbientOcclusion = false;
    bool m_BackgroundBlur = true;
    int32_t m_ShadowQuality = 2;  // 0 off .. 3 high, 4 undefined
  };

  void SetEngineHandler(EngineHandler pfn) { m_pfnEngine = pfn; }
  void SetConfigReader(ConfigReader pfn) { m_pfnConfig = pfn; }

  // One argument, split at its first ":" into name and value.
  void ParseOption(const char* pszName, const char* pszValue);
  // Splits "name:value" and calls ParseOption.
  void ParseArgument(const char* pszArgument);

  const GraphicsSettings& GetGraphics() const { return m_Graphics; }
  const std::vector<std::string>& GetShaderDefines() const { return m_ShaderDefines; }
  int32_t GetRegion() const { return m_Region; }
  bool IsRenderEnabled() const { return m_bRenderEnabled; }
  bool UsesDevServer() const { return m_bDevServer; }
  uint64_t GetLobbyId() const { return m_LobbyId; }
  // "/ONLINEHOST:<slots>", "/ONLINEFIND", "/ONLINECHAT" and "/ONLINEKICK",
  // the headless online run's options (OnlineDevRun): the value as given
  // ("" when absent) and whether the search, the chat's answers and the
  // kick of the first player heard were asked for.
  const std::string& GetOnlineHostValue() const { return m_strOnlineHost; }
  bool IsOnlineFindAsked() const { return m_bOnlineFind; }
  // "/WORKSHOPSYNC": the workshop's update sequence at start-up
  // (UGCStartupSync).
  bool IsWorkshopSyncAsked() const { return m_bWorkshopSync; }
  bool IsOnlineChatAsked() const { return m_bOnlineChat; }
  bool IsOnlineKickAsked() const { return m_bOnlineKick; }
  // "/ONLINESAY:<text>": the chat line the online run says once another
  // player is in its lobby ("" when absent).
  const std::string& GetOnlineSayText() const { return m_strOnlineSay; }
  // "/ONLINESCHEME:<name>": the scheme a hosted online lobby plays.
  const std::string& GetOnlineSchemeName() const { return m_strOnlineScheme; }
  // "/PLATFORMTRACE:<realm>" (any number of times): the online platform's
  // trace realms whose traces the log shows, past the quiet start-up levels.
  const std::vector<std::string>& GetPlatformTraceRealms() const { return m_PlatformTraceRealms; }

 private:
  void ReplaceDefine(const char* pszName, int32_t iValue);

  EngineHandler m_pfnEngine = nullptr;
  ConfigReader m_pfnConfig = nullptr;
  GraphicsSettings m_Graphics;
  std::vector<std::string> m_ShaderDefines;
  int32_t m_Region = 0;
  bool m_bRenderEnabled = true;
  bool m_bDevServer = false;
  bool m_bExpectLobby = false;
  uint64_t m_LobbyId = 0;
  std::string m_strOnlineHost;
  bool m_bOnlineFind = false;
  bool m_bWorkshopSync = false;
  bool m_bOnlineChat = false;
  bool m_bOnlineKick = false;
  std::string m_strOnlineSay;
  std::string m_strOnlineScheme;
  std::vector<std::string> m_PlatformTraceRealms;
};
