/*
 * Works through request flags: a start function settles m_Rules and raises flags, and
 * GraphicalUpdate later serves them one per call while the world system's generator is idle.
 * Serving the last flag starts the generation; when the generator's count has changed,
 * ReportGeneration records the result and marks a world as generated. RequestCommit can then offer
 * that world to the loading scene. LogicalUpdate runs beside this, counting ticks and switching
 * the light effects off once CheckGeneratorState turns false. Starts that pass through
 * BeginFromRules also copy m_Rules to the shared RLGRules instance, so the rules must be final
 * before that call.
 */
#include "game/world/RandomLandscapeGenerator.h"

#include <json/json.h>

#include <strings.h>

#include <exception>
#include <string>

#include "common/ui/cVUZ_Paths.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "common/worldsystem/WS_WorldComponents.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/base/SysFile.h"

static const QebClassInfo s_RandomLandscapeGeneratorInfo = {"RandomLandscapeGenerator",
                                                            0,
                                                            sizeof(RandomLandscapeGenerator),
                                                            &CLSID_RandomLandscapeGenerator,
                                                            &g_GameUnit,
                                                            0,
                                                            0,
                                                            0,
                                                            nullptr,
                                                            nullptr};
XServiceClass RandomLandscapeGenerator::c_class(&s_RandomLandscapeGeneratorInfo, &Service::c_class,
                                                &QebCreateTracked<RandomLandscapeGenerator>, kCategoryService,
                                                nullptr);

namespace RandomLandscapeGeneratorLocal {
// Kept outside the object because SetUserSeedSource is static and can be called before the service
// exists. Null means that no user seed is ever found.
RandomLandscapeGenerator::UserSeedSource g_pfnUserSeedSource = nullptr;
constexpr const char* kTemplateAlias = "RLGTemplates";

bool GeneratorIdle() { return WS_System::GetInstance()->GetRandomGenerator().IsIdle(); }

// The generator keeps each theme's groups under the theme list's own name
// (compared byte by byte); the rules hold it in lower case.
XString GeneratorThemeName(const XString& ruleTheme) {
  // Without world resources, or for a theme they do not list, the rule's own spelling is used
  // unchanged.
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  const WSRM_Theme* pTheme = pResources ? pResources->GetThemeManager().FindThemeByName(ruleTheme.c_str()) : nullptr;
  return pTheme ? XString(pTheme->GetName()) : ruleTheme;
}

// Under "?DemoMode" a random landscape is the demo's theme's, when the
// world resources know it (the demo's theme file lists it).
bool DemoThemeKnown() {
  bool bDemo = false;
  GameOptions::GetBool("?DemoMode", bDemo);
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  if (!bDemo || !pResources) return false;
  const WSRM_ThemeManager& themes = pResources->GetThemeManager();
  // Entry 0 is not examined. The comparison ignores case, so a theme listed as "England" matches
  // kDemoTheme "england".
  for (uint32_t i = 1; i < themes.GetLoopCount(); ++i)
    if (const char* pszName = themes.GetThemeName(i); pszName && strcasecmp(pszName, RandomLandscapeGenerator::kDemoTheme) == 0) return true;
  return false;
}
}  // namespace RandomLandscapeGeneratorLocal

RandomLandscapeGenerator::RandomLandscapeGenerator() {
  QEB_ASSERT(m_pInstance == NULL && "Instance already exists!");
  m_pInstance = this;
  Initialise();
}

RandomLandscapeGenerator::~RandomLandscapeGenerator() {
  // The pointer is cleared only by the instance it names, so destroying an older object cannot
  // unregister a newer one.
  if (m_pInstance == this) m_pInstance = nullptr;
}

void RandomLandscapeGenerator::SetUserSeedSource(UserSeedSource pfnSource) {
  RandomLandscapeGeneratorLocal::g_pfnUserSeedSource = pfnSource;
}

// After a success, further calls leave the folder and the alias alone. After a failed path lookup
// m_bInitialised stays false, so a later call tries again.
void RandomLandscapeGenerator::Initialise() {
  if (!m_bInitialised) {
    cVUZ_String worlds;
    if (cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance(); pPaths && pPaths->GetPath("[WORLDS]", "<WORLDS>", worlds)) {
      m_TemplateFolder = XString(worlds.c_str());
      // No separator is inserted, so the worlds path must end in one: "data/worlds/" gives
      // "data/worlds/Seed_Templates/".
      m_TemplateFolder += "Seed_Templates/";
      m_bInitialised = true;
      // Template names in the theme data reach the folder through the
      // default storage too.
      if (IXStorage* pStorage = QebGetDefaultFileSystem())
        pStorage->AddAlias(RandomLandscapeGeneratorLocal::kTemplateAlias, m_TemplateFolder.c_str(), nullptr);
      WS_Report(10, "RandomLandscapeGenerator: world templates in %s", m_TemplateFolder.c_str());
    } else {
      WS_Report(30, "RandomLandscapeGenerator: the path table names no worlds folder: no world templates");
    }
  }
  // This runs on every call, also when the folder is already known. Call it only while no effects
  // are on, because LogicalUpdate needs these ids to remove them.
  for (int32_t& iEffect : m_aiLightingEffects) iEffect = -1;
}

// With the folder "w/Seed_Templates/", the name "RLGTemplates:hills.json" becomes
// "w/Seed_Templates/hills.json". The prefix is matched with its exact case, and an empty answer
// means the name was refused.
XString RandomLandscapeGenerator::ResolveTemplatePath(const XString& name) const {
  const std::string strName = name.c_str();
  const std::string strPrefix = std::string(RandomLandscapeGeneratorLocal::kTemplateAlias) + ":";
  if (strName.compare(0, strPrefix.size(), strPrefix) != 0) return name;
  // The check that follows looks for ".." anywhere, so even a file called "a..b" is refused. The
  // empty path then makes LoadWorldTemplate report that no template is named.
  std::string strRest = strName.substr(strPrefix.size());
  // A template name cannot leave the template folder.
  if (strRest.find("..") != std::string::npos || (!strRest.empty() && (strRest[0] == '/' || strRest[0] == '\\')))
    return XString();
  XString path(m_TemplateFolder);
  path += strRest.c_str();
  return path;
}

// Call this after m_Rules has been assigned, since an assignment afterwards would wipe out the
// seed's rules. Without a seed m_Rules stays as it is.
void RandomLandscapeGenerator::ApplyUserSeed() {
  XString userSeed;
  if (RandomLandscapeGeneratorLocal::g_pfnUserSeedSource && RandomLandscapeGeneratorLocal::g_pfnUserSeedSource(userSeed))
    m_Rules.SetFromUserSeed(userSeed);
}

void RandomLandscapeGenerator::RequestFromRules() {
  const WS_RandomGenerator& generator = WS_System::GetInstance()->GetRandomGenerator();
  // The generator's own spelling must be compared here, or a difference in case alone would
  // request the same theme again. The flag is only raised, never lowered, and GraphicalUpdate
  // reads the theme from m_Rules when it serves the request, so the newest rules count.
  if (generator.GetCurrentTheme() != RandomLandscapeGeneratorLocal::GeneratorThemeName(m_Rules.GetThemeName()).c_str())
    m_bThemeRequest = true;
  m_bTemplateRequest = true;
  m_bGenerateRequest = true;
}

void RandomLandscapeGenerator::BeginFromRules() {
  // The requests come before the lights: LogicalUpdate removes the effects as soon as
  // CheckGeneratorState finds nothing to do, and a raised request prevents that.
  RequestFromRules();
  *RLGRules::GetInstance() = m_Rules;
  StartLighting();
}

// Here the user seed wins over the rules passed in, the opposite of StartFromSharedRules and
// StartFromChosenRules.
void RandomLandscapeGenerator::StartFromRules(const RLGRules& rules) {
  m_Rules = rules;
  ApplyUserSeed();
  BeginFromRules();
}

void RandomLandscapeGenerator::StartGivingWay(const RLGRules& rules, const char* pszWhat) {
  XString userSeed;
  // Once the notice has been logged, m_bUserSeedGaveWay ends the test early and the seed source is
  // no longer asked here. The given rules are used in either case.
  if (!m_bUserSeedGaveWay && RandomLandscapeGeneratorLocal::g_pfnUserSeedSource &&
      RandomLandscapeGeneratorLocal::g_pfnUserSeedSource(userSeed)) {
    m_bUserSeedGaveWay = true;
    WS_Report(20, "RandomLandscapeGenerator: the \"UserSeed\" option ('%s') gives way to %s", userSeed.c_str(),
              pszWhat);
  }
  m_Rules = rules;
  BeginFromRules();
}

void RandomLandscapeGenerator::StartFromSharedRules(const RLGRules& rules) {
  StartGivingWay(rules, "the landscape the match's devices share");
}

void RandomLandscapeGenerator::StartFromChosenRules(const RLGRules& rules) {
  StartGivingWay(rules, "the landscape chosen in the landscape settings");
}

// Only raises the requests: the user seed is not consulted, the shared rules are not updated and
// no lights are started. RestartWithTheme does the copy itself.
void RandomLandscapeGenerator::StartForTheme(const XString& theme) {
  m_Rules.RandomiseForTheme(theme);
  RequestFromRules();
}

void RandomLandscapeGenerator::StartRandom() {
  XString userSeed;
  if (RandomLandscapeGeneratorLocal::g_pfnUserSeedSource && RandomLandscapeGeneratorLocal::g_pfnUserSeedSource(userSeed))
    m_Rules.SetFromUserSeed(userSeed);
  else if (RandomLandscapeGeneratorLocal::DemoThemeKnown())
    m_Rules.RandomiseForTheme(XString(kDemoTheme));
  else
    m_Rules.Randomise();
  BeginFromRules();
}

bool RandomLandscapeGenerator::IsLightingOn() const {
  return m_aiLightingEffects[0] != -1 || m_aiLightingEffects[1] != -1 || m_aiLightingEffects[2] != -1;
}

void RandomLandscapeGenerator::StartLighting() {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  // Returning when effects are already on keeps a second start from overwriting ids that are still
  // needed to remove them.
  if (IsLightingOn() || pChroma == nullptr) return;
  // Seven colours, renewed every 0.05 s, over every key and LED.
  const ChromaRandomColorsData colours(7, 0.05f);
  m_aiLightingEffects[0] = pChroma->AddEffect(ChromaEffect(colours, ChromaKeyboardArrayData(0, 6, 0, 22)));
  m_aiLightingEffects[1] = pChroma->AddEffect(ChromaEffect(colours, ChromaMouseLEDData(0, 30)));
  m_aiLightingEffects[2] = pChroma->AddEffect(ChromaEffect(colours, ChromaMouseMatStripData(0, 15)));
}

// Queued requests are dropped at once, but the theme is unloaded later, by GraphicalUpdate when
// the generator is idle. Until then the cancel flag keeps CheckGeneratorState true.
void RandomLandscapeGenerator::Cancel() {
  m_bThemeRequest = false;
  m_bTemplateRequest = false;
  m_bGenerateRequest = false;
  m_bCancelRequest = true;
}

bool RandomLandscapeGenerator::CheckGeneratorState() const {
  // An idle generator does not prove that the work is over, because it is also idle while requests
  // wait for their turn in GraphicalUpdate. The flags and the world system's loading state are
  // therefore checked too.
  if (!RandomLandscapeGeneratorLocal::GeneratorIdle()) return true;
  if (AnyRequest() || m_bGenerationPending) return true;
  return WS_System::GetInstance()->IsLoading();
}

bool RandomLandscapeGenerator::StartFromUserSeedForLoad() {
  XString userSeed;
  // The source is asked here only to decide whether to start; StartRandom asks again and uses that
  // second text. Nothing is changed when there is no seed.
  if (!RandomLandscapeGeneratorLocal::g_pfnUserSeedSource || !RandomLandscapeGeneratorLocal::g_pfnUserSeedSource(userSeed))
    return false;
  m_bCommitted = false;
  m_bGenerated = false;
  StartRandom();
  return true;
}

// This is an assignment, not just a set: with no generated world it also leaves the committed flag
// false.
void RandomLandscapeGenerator::RequestCommit() { m_bCommitted = m_bGenerated; }

void RandomLandscapeGenerator::RestartWithNewRules() {
  m_bCommitted = false;
  m_bGenerated = false;
  StartRandom();
}

void RandomLandscapeGenerator::RestartWithTheme(const XString& theme) {
  m_bCommitted = false;
  m_bGenerated = false;
  StartForTheme(theme);
  *RLGRules::GetInstance() = m_Rules;
}

void RandomLandscapeGenerator::ReportGeneration() {
  WS_RandomGenerator& generator = WS_System::GetInstance()->GetRandomGenerator();
  m_bGenerationPending = false;
  m_bGenerated = true;
  const WS_RandomResourceManager& resources = generator.GetResourceManager();
  m_uPiecesPlaced = static_cast<uint32_t>(resources.GetPlacedCount());
  m_uTreeChecksum = WS_RandomGenerator::TreeChecksum(WS_System::GetInstance()->GetLevelSceneGraph());
  // Each piece as its group and the variant it shows ("FarmHills/Knoll").
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  // A resource that cannot be found, or has no name, is shown by its number, so id 1234 appears as
  // "1234" and the log line is still complete.
  const auto nameOf = [pResources](uint32_t uID) -> std::string {
    const WSRM_Resource* pResource =
        pResources ? const_cast<WSRM_System*>(pResources)->GetManager(RM_TYPE_PREFAB).GetByID(uID) : nullptr;
    return pResource && pResource->GetOwnName().c_str() ? pResource->GetOwnName().c_str() : std::to_string(uID);
  };
  std::string strPieces;
  for (const WS_SGNodeBase* pPiece : resources.GetPlacedNodes()) {
    if (!strPieces.empty()) strPieces += ", ";
    strPieces += nameOf(pPiece->GetResID().ToU32()) + "/" + nameOf(WS_RandomResourceManager::ShownResource(pPiece));
  }
  WS_Report(20, "RandomLandscapeGenerator: generated seed '%s' (theme %s, world seed %u, size %d, buildings %s): %u "
            "pieces placed [%s], tree checksum %08X",
            m_Rules.GetUserSeedString().c_str(), m_Rules.GetThemeName().c_str(), m_Rules.GetWorldSeed(),
            m_Rules.GetWorldSize(), m_Rules.GetWorldBuildings() ? "on" : "off", m_uPiecesPlaced, strPieces.c_str(),
            m_uTreeChecksum);
}

float RandomLandscapeGenerator::GraphicalUpdate(float /*fTime*/) {
  // Nothing is served while the generator is busy, not even a cancel; the flags simply wait for a
  // later call.
  if (m_bPaused || !RandomLandscapeGeneratorLocal::GeneratorIdle()) return 0.0f;
  WS_System* pWorld = WS_System::GetInstance();
  WS_RandomGenerator& generator = pWorld->GetRandomGenerator();
  if (m_bCancelRequest) {
    generator.UnloadTheme();
    m_bCancelRequest = false;
    // Dropping the pending mark means a generation that finished but was not yet reported is never
    // announced and does not set m_bGenerated.
    m_bGenerationPending = false;
    return 0.0f;
  }
  // This must come before a new request is served, because serving one overwrites
  // m_uGenerationsSeen and the finished generation would be missed. With 3 stored, a count of 4
  // triggers the report.
  if (m_bGenerationPending && generator.GetGenerationCount() != m_uGenerationsSeen) ReportGeneration();
  if (!m_bThemeRequest && !m_bTemplateRequest && !m_bGenerateRequest) return 0.0f;
  // The random groups of every theme are preloaded once, first.
  if (generator.GetState() == WS_RandomGenerator::WS_RG_UNINITIALISED) {
    generator.Initialise();
    // The requests stay queued, so a later call resumes with them.
    return 0.0f;
  }
  // One branch per call: with all three flags raised, three serving calls are needed. The order
  // matters, since the generator takes no request without a theme and loading the template resets
  // the world that the generation fills.
  if (m_bThemeRequest) {
    generator.SetTheme(RandomLandscapeGeneratorLocal::GeneratorThemeName(m_Rules.GetThemeName()).c_str());
    m_bThemeRequest = false;
  } else if (m_bTemplateRequest) {
    // The result is not used: after a failed load the flag still drops and the generation goes
    // ahead on whatever world the load left.
    LoadWorldTemplate(ResolveTemplatePath(m_Rules.GetThemeTemplate()));
    m_bTemplateRequest = false;
  } else {
    // The cast makes large seeds negative, for example 4294967295 becomes -1.
    generator.SetSeed(static_cast<int32_t>(m_Rules.GetWorldSeed()));
    WS_RandomGenSettings settings;
    settings.m_bBuildings = m_Rules.GetWorldBuildings() ? 1u : 0u;
    settings.m_eRandomMapSize = m_Rules.GetWorldSize();
    // The count is taken before the request, so the change made by this generation can be
    // recognised later.
    m_uGenerationsSeen = generator.GetGenerationCount();
    generator.RequestGeneration(&pWorld->GetLevelSceneGraph(), settings, false);
    // Without a theme the generator takes no request: nothing will come.
    m_bGenerationPending = generator.GetState() != WS_RandomGenerator::WS_RG_IDLE;
    m_uTicksSinceGenerate = 0;
    m_bGenerateRequest = false;
  }
  return 0.0f;
}

float RandomLandscapeGenerator::LogicalUpdate(float /*fTime*/) {
  // The counter stops at its maximum instead of wrapping to 0, which would look like a generation
  // that had just started.
  if (m_uTicksSinceGenerate != 0xFFFFFFFFu) ++m_uTicksSinceGenerate;
  if (IsLightingOn() && !CheckGeneratorState()) {
    ChromaMan* pChroma = ChromaMan::GetInstance();
    for (int32_t& iEffect : m_aiLightingEffects) {
      if (pChroma != nullptr && iEffect != -1) pChroma->RemoveEffect(iEffect);
      // The id is cleared even when there is no ChromaMan, otherwise IsLightingOn would stay true.
      iEffect = -1;
    }
  }
  return 1.0f / 60.0f;
}

bool RandomLandscapeGenerator::LoadWorldTemplate(const XString& path) {
  // The reset comes before the path is examined, so every failure below leaves the earlier world
  // gone.
  WS_System::GetInstance()->ResetWorld();
  std::string strText;
  // Doubles as the success mark: null at the end means strText holds the whole template.
  const char* pszWhy = nullptr;
  // An alias needs at least one character before ":/": in "uidata:/worlds" it is found at index 6.
  // Other paths that are not empty are read as plain files.
  if (path.IsEmpty()) {
    pszWhy = "no template is named";
  } else if (path.Find(":/") > 0) {
    // A path of the storage's aliases ("uidata:/worlds/...") is read
    // through the storage, within the same cap as a plain file.
    IXStorage* pStorage = QebGetDefaultFileSystem();
    IXStream* pStream = nullptr;
    if (!pStorage || FAILED(pStorage->OpenStream(path.c_str(), kOpen_Read, &pStream)) || !pStream) {
      pszWhy = "not found";
    } else {
      const uint32_t uSize = WS_BakedStream::Remaining(pStream);
      // The size is checked before the buffer grows, so an oversized stream costs no memory.
      // Exactly 67108864 bytes is still accepted.
      if (uSize > kMaxTemplateBytes) {
        pszWhy = "too large";
      } else {
        strText.resize(uSize);
        if (!WS_BakedStream::ReadBytes(pStream, strText.data(), uSize)) pszWhy = "unreadable";
      }
      // Reached for every opened stream, whether it was read, too large or unreadable.
      pStream->Release();
    }
  } else {
    sys::DataFileError eError = sys::DataFileError::kNone;
    if (!sys::ReadDataFile(path.c_str(), kMaxTemplateBytes, strText, eError))
      pszWhy = sys::DescribeDataFileError(eError);
  }
  QEB_ASSERT(pszWhy == nullptr && "XSUCCEEDED( res )");
  if (pszWhy) {
    WS_Report(30, "World template %s cannot be read: %s", path.c_str(), pszWhy);
    return false;
  }
  return LoadWorldTemplateText(strText.data(), strText.size(), path.c_str());
}

// Unlike LoadWorldTemplate, this does not reset the world first. Its limit is that of the world
// file format, checked before the length is narrowed to size_t.
bool RandomLandscapeGenerator::LoadWorldTemplateText(const char* pszText, uint64_t uLength, const char* pszWhere) {
  Json::Value root;
  if (!pszText || uLength > WS_WorldFile::kMaxBytes ||
      !WS_WorldFile::Parse(pszText, static_cast<size_t>(uLength), pszWhere, root))
    return false;
  // The outcome is not used here; only Parse and ReadWorld can make the load fail.
  WS_WorldFile::CheckMaster(root, WS_WorldFile::kHost_Game);
  return WS_WorldFile::ReadWorld(root, *WS_System::GetInstance());
}
