// The random landscape generator service: turns a set of random-landscape
// rules into a world. It hands the theme to the world system's random
// generator, loads the rules' world template into the world system and
// starts the generation with the world seed and the world options. The
// front end starts and cancels generations; the graphical update serves at
// most one request per frame (theme, then template, then generation), and a
// cancel wins over all of them. Main thread only, except LogicalUpdate,
// which only counts and reads the generator's state.
#pragma once

#include <cstdint>

#include "game/world/RLGRules.h"
#include "qeb/xapp/Service.h"

namespace Json {
class Value;
}

inline constexpr GUID CLSID_RandomLandscapeGenerator = {
    0x5B0C2E71, 0x9D3A, 0x4F16, {0x8E, 0x42, 0x1A, 0x6C, 0x0D, 0x93, 0x57, 0xB4}};

class RandomLandscapeGenerator : public Service {
  QEB_DECLARE_CLASS_RECORD(RandomLandscapeGenerator, XServiceClass)

 public:
  static constexpr uint32_t kWorldFileVersion = 1;
  // Templates above this size are refused.
  static constexpr uint64_t kMaxTemplateBytes = 64ull << 20;

  RandomLandscapeGenerator();
  ~RandomLandscapeGenerator() override;
  static RandomLandscapeGenerator* GetInstance() { return m_pInstance; }

  // Where the game option "UserSeed" comes from: true with its text when it
  // is set. The game installs its options at start-up; none without a hook.
  using UserSeedSource = bool (*)(XString& out);
  static void SetUserSeedSource(UserSeedSource pfnSource);

  // Once: the template folder ("RLGTemplates") is the worlds folder of the
  // front end's path table followed by "Seed_Templates/".
  void Initialise();
  const XString& GetTemplateFolder() const { return m_TemplateFolder; }
  // A template name "RLGTemplates:<file>" becomes a path in that folder;
  // other names are kept as they are.
  XString ResolveTemplatePath(const XString& name) const;

  void StartFromRules(const RLGRules& rules);
  // Rules the devices of a match share (an online lobby's host's choice, a
  // match set-up), generated as they are: every device must grow the same
  // landscape, so this device's own "UserSeed" option gives way here (said
  // once in the log).
  void StartFromSharedRules(const RLGRules& rules);
  // Rules the player chose in the landscape settings (a typed seed, their
  // lists, "Generate"), generated as they are: the player's own choice wins
  // over this device's "UserSeed" option, which gives way as above.
  void StartFromChosenRules(const RLGRules& rules);
  void StartForTheme(const XString& theme);
  // The user seed's landscape when the option "UserSeed" is set; else under
  // "?DemoMode" a random landscape of the demo's theme (kDemoTheme) when the
  // world resources know it; else a random one of any theme.
  void StartRandom();
  static constexpr const char* kDemoTheme = "england";
  void Cancel();
  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  uint32_t GetTicksSinceGenerate() const { return m_uTicksSinceGenerate; }
  // True while the light show's effects are on.
  bool IsLightingOn() const;
  const RLGRules& GetRules() const { return m_Rules; }
  // False only when the generator is idle, no request is pending, no
  // generation is waiting to be reported and the world system builds no
  // world.
  bool CheckGeneratorState() const;
  // The generation steps waiting: 2 while a request is queued, 1 while a
  // generation waits to be reported, 0 when none.
  uint32_t GetPendingGeneration() const { return AnyRequest() ? 2u : (m_bGenerationPending ? 1u : 0u); }
  // A start for a level being loaded: when the option "UserSeed" is set,
  // the landscape of that seed is requested (StartRandom) and true is
  // answered; false without a seed.
  bool StartFromUserSeedForLoad();
  // The loading scene takes the generated world: from now on the level
  // graph holds it, and the loading scene bakes it instead of reading the
  // level's own scene graph. Nothing when no generation has finished.
  void RequestCommit();
  // A lobby's fresh landscape: new random rules, a world generated from
  // them, and no earlier world left to be committed.
  void RestartWithNewRules();
  // A lobby's fresh landscape of a theme: new rules for the theme, copied
  // to the front end's rules, a world generated from them and no earlier
  // world left to be committed.
  void RestartWithTheme(const XString& theme);
  bool HasCommittedWorld() const { return m_bCommitted; }
  // The loading scene has baked the committed world.
  void ClearCommit() { m_bCommitted = false; }
  bool HasGeneratedWorld() const { return m_bGenerated; }
  // The last generation's report: pieces placed and the checksum of the
  // level graph it left.
  uint32_t GetPiecesPlaced() const { return m_uPiecesPlaced; }
  uint32_t GetTreeChecksum() const { return m_uTreeChecksum; }

  bool HasThemeRequest() const { return m_bThemeRequest; }
  bool HasTemplateRequest() const { return m_bTemplateRequest; }
  bool HasGenerateRequest() const { return m_bGenerateRequest; }
  bool HasCancelRequest() const { return m_bCancelRequest; }

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 3; }

  // Loads a world template (a world file) into the world system; false when
  // it cannot be read or parsed. A version other than the current one is
  // only logged.
  bool LoadWorldTemplate(const XString& path);
  // The same from the file's text.
  static bool LoadWorldTemplateText(const char* pszText, uint64_t uLength, const char* pszWhere);

 private:
  void RequestFromRules();
  void ApplyUserSeed();
  // The rules generated as they are, the "UserSeed" option giving way to
  // what they are (said once in the log).
  void StartGivingWay(const RLGRules& rules, const char* pszWhat);
  // The requests for m_Rules, their copy into the front end's cache and the
  // light show: the common end of every start.
  void BeginFromRules();
  // The light show on lit keyboards, mice and mouse pads while a world is
  // generated; nothing without a lighting device.
  void StartLighting();
  // A finished generation is logged once: the seed, the pieces placed and
  // the checksum of the generated tree.
  void ReportGeneration();
  bool m_bUserSeedGaveWay = false;
  bool AnyRequest() const {
    return m_bThemeRequest || m_bTemplateRequest || m_bGenerateRequest || m_bCancelRequest;
  }

  static inline RandomLandscapeGenerator* m_pInstance = nullptr;

  bool m_bThemeRequest = false;
  bool m_bTemplateRequest = false;
  bool m_bGenerateRequest = false;
  bool m_bCancelRequest = false;
  bool m_bInitialised = false;
  bool m_bPaused = false;
  // A generation was requested and has not been reported yet.
  bool m_bGenerationPending = false;
  bool m_bGenerated = false;
  bool m_bCommitted = false;
  uint32_t m_uGenerationsSeen = 0;
  uint32_t m_uPiecesPlaced = 0;
  uint32_t m_uTreeChecksum = 0;

 protected:
  uint32_t m_uTicksSinceGenerate = 0;

 private:
  RLGRules m_Rules;
  // Lighting effects (keyboard, mouse, mouse mat); -1 when none.
  int32_t m_aiLightingEffects[3] = {-1, -1, -1};
  XString m_TemplateFolder;
};
