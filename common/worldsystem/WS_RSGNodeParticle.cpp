/*
 * Loads particle lists into emitters and switches them on and off with the trigger's state.
 * PrepareRuntime passes the idle event and each response to LoadEvent, which reads the list, loads
 * the effect definitions and asks the particle service for emitters that start switched off.
 * UpdateRuntime then runs the idle emitters, and OnRTMessage starts those of the matching
 * response. Both go through StartEmitter, so position and wind are applied in one place. Records
 * hold shared pointers to emitters, and Release is the step that stops them.
 */
#include "common/worldsystem/WS_RSGNodeParticle.h"

#include <json/json.h>

#include <charconv>
#include <cstring>

#include "common/worldsystem/WS_ActionMap.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xbase/QebAssert.h"

namespace WS_RSGNodeParticleImpl {
void ReadEventDef(const Json::Value& response, WS_ParticleEventDef& def) {
  // Release also clears the file name, so it has to come before the new name is stored.
  def.Release();
  def.m_Filename = WS_Json::GetString(WS_Json::Member(response, "ParticleEventDef"), "m_Filename", "");
}

void WriteEventDef(Json::Value& response, const WS_ParticleEventDef& def) {
  response["ParticleEventDef"]["m_Filename"] = def.m_Filename;
}

bool Contains(const char* pLine, uint32_t uLength, const char* pszToken) {
  const uint32_t uToken = static_cast<uint32_t>(std::strlen(pszToken));
  // Adding the token length to i, rather than subtracting it from uLength, avoids unsigned
  // wrap-around: a line shorter than the token gives no pass of the loop and the answer false.
  for (uint32_t i = 0; i + uToken <= uLength; ++i)
    if (std::memcmp(pLine + i, pszToken, uToken) == 0) return true;
  return false;
}

// Seconds as decimal text (never the locale's) to whole milliseconds,
// truncated; what is no number, or negative, reads as 0, and the value is
// held within a day so that the conversion cannot overflow.
uint32_t DelayMs(const char* pBegin, const char* pEnd) {
  while (pBegin < pEnd && *pBegin == ' ') ++pBegin;
  double fSeconds = 0.0;
  // The negated test also turns away NaN, which a plain "less than or equal to 0" would let
  // through.
  if (std::from_chars(pBegin, pEnd, fSeconds).ec != std::errc() || !(fSeconds > 0.0)) return 0;
  const double fMs = fSeconds * 1000.0;
  // Examples: "0.25" gives 250 and "1.2345" gives 1234, while "100000" would be 100000000 ms and
  // is held at 86400000.
  return fMs >= 86400000.0 ? 86400000u : static_cast<uint32_t>(fMs);
}

bool ReadList(const std::string& strName, std::string& text) {
  XFile file;
  XStreamStats stats;
  const std::string strPath = "particles:/" + strName;
  if (file.Open(strPath.c_str(), kOpen_Read) < 0 || file.Stat(&stats) < 0) {
    QEB_ASSERT(0 && "Could not load in the Particle List file");
    return false;
  }
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (stats.uSize > WS_RSGNodeParticle::kMaxListBytes) {
    QEB_ASSERT(0 && "hRes==S_OK");
    return false;
  }
  text.assign(stats.uSize, '\0');
  uint32_t uRead = 0;
  // An empty file skips the read and succeeds with empty text; a short read counts as a failure.
  if (stats.uSize != 0 && (file.Read(text.data(), stats.uSize, &uRead) < 0 || uRead != stats.uSize)) {
    QEB_ASSERT(0 && "hRes==S_OK");
    return false;
  }
  return true;
}
}  // namespace WS_RSGNodeParticleImpl

// Stops the emitters before dropping the pointers, because other holders may keep them alive.
// Copies of a record share emitters, so this stops them for those copies too. Afterwards the
// record has no file name, and LoadEvent passes it over until it is named again.
void WS_ParticleEventDef::Release() {
  for (const QebPtr<XEmitterEntity>& pEmitter : m_Emitters) {
    if (!pEmitter) continue;
    pEmitter->SetActive(false, true);
    pEmitter->SetFinished();
  }
  m_Emitters.clear();
  m_Effects.clear();
  m_Delays.clear();
  m_bLoaded = false;
  m_Filename.clear();
}

void WS_RSGNodeParticle::ParseParticleList(const char* pText, uint32_t uLength, std::vector<std::string>& files,
                                           std::vector<uint32_t>& delays) {
  using namespace WS_RSGNodeParticleImpl;
  files.clear();
  delays.clear();
  uint32_t uAt = 0;
  while (uAt < uLength) {
    const char* pLine = pText + uAt;
    uint32_t uLine = 0;
    while (uAt + uLine < uLength && pLine[uLine] != '\r' && pLine[uLine] != '\n') ++uLine;
    // The position moves past the whole line and the line ends after it before the text is looked
    // at, so each "continue" below goes on with the next line. A "\r\n" pair is taken as one
    // break.
    uAt += uLine;
    while (uAt < uLength && (pText[uAt] == '\r' || pText[uAt] == '\n')) ++uAt;
    if (uLine == 0 || pLine[0] == '/') continue;
    // After 24 files the list is full: the rest is not read.
    if (files.size() >= kMaxListedFiles) break;
    // The cut comes after the position has moved on, so the tail of a long line is dropped rather
    // than read as a line of its own.
    if (uLine > kMaxLineLength) uLine = kMaxLineLength;
    if (Contains(pLine, uLine, "File = ")) {
      // "File = smoke.xml" gives "smoke.xml": the token is 7 characters long. With nothing after
      // it an empty name is stored, which LoadEvent skips.
      files.emplace_back(uLine > 7 ? std::string(pLine + 7, uLine - 7) : std::string());
    } else if (Contains(pLine, uLine, "Name = ")) {
      continue;
    } else if (Contains(pLine, uLine, "Delay = ")) {
      delays.push_back(uLine > 8 ? DelayMs(pLine + 8, pLine + uLine) : 0u);
    }
  }
}

const char* WS_RSGNodeParticle::GetPassName(int32_t iTier) {
  switch (iTier) {
    case WS_TIER_MID:
      return "FWDP_Transparent:ParticlesFront";
    case WS_TIER_FG:
      return "FWDP_Transparent:ParticlesAdditive";
    default:
      return "FWDP_Transparent:ParticlesBack";
  }
}

WS_RSGNodeParticle::WS_RSGNodeParticle() { m_Colour = {40.0f / 255.0f, 40.0f / 255.0f, 150.0f / 255.0f, 1.0f}; }

WS_RSGNodeParticle::~WS_RSGNodeParticle() { ResetRecords(); }

void WS_RSGNodeParticle::ResetRecords() {
  // The entries stay in the map under their hashes; only their records are emptied.
  for (auto& [uHash, def] : m_ParticleActions) def.Release();
  m_IdleParticleEvent.Release();
}

void WS_RSGNodeParticle::ResetToDefaults() {
  WS_RSGNodeTrigger::ResetToDefaults();
  ResetRecords();
  m_Colour = {40.0f / 255.0f, 40.0f / 255.0f, 150.0f / 255.0f, 1.0f};
}

XIDBase* WS_RSGNodeParticle::Clone() const {
  auto* pNode = new WS_RSGNodeParticle();
  pNode->CopyNode(*this);
  return pNode;
}

void WS_RSGNodeParticle::CopyNode(const WS_RSGNodeParticle& source) {
  if (&source == this) return;
  CopyTrigger(source);
  m_IdleParticleEvent = source.m_IdleParticleEvent;
  m_ParticleActions = source.m_ParticleActions;
}

QebPtr<XParticleEmitter> WS_RSGNodeParticle::LoadEffect(const std::string& strFile) {
  const std::string strPath = "particles:/" + strFile;
  QebPtr<IXUnknown> pLoaded;
  if (QebLoadObjectXml(strPath.c_str(), pLoaded.GetAddressOf()) < 0 || !pLoaded) {
    QEB_ASSERT(0 && "Could not load in the XML file");
    return nullptr;
  }
  // pDefinition points into the object that pLoaded keeps alive, so it must not be used after this
  // function returns; the caller receives the clone.
  XParticleEmitter* pDefinition = XParticleEmitter::FromObject(pLoaded.Get());
  if (pDefinition == nullptr) {
    QEB_ASSERT(0 && "Could not load in the XML file");
    return nullptr;
  }
  // A definition that cannot run (no life, a field that is no number) is
  // refused; a huge particle count is cut.
  if (!XParticleEmitter::AcceptLoaded(pDefinition, strPath.c_str())) return nullptr;
  // A clone of its own (the loaded object goes with its archive).
  return XParticleEmitter::FromObject(pDefinition->Clone());
}

// Fills a record from its list file. False means that no list is named; true is returned even when
// the list cannot be read, and m_bLoaded then stays false. An effect that fails to load is passed
// over and the rest of the list goes on.
bool WS_RSGNodeParticle::LoadEvent(WS_ParticleEventDef& def) {
  if (def.m_Filename.empty() || def.m_Filename == ".txt") return false;
  std::string text;
  if (!WS_RSGNodeParticleImpl::ReadList(def.m_Filename, text)) return true;
  std::vector<std::string> files;
  std::vector<uint32_t> delays;
  ParseParticleList(text.data(), static_cast<uint32_t>(text.size()), files, delays);
  def.m_Delays.insert(def.m_Delays.end(), delays.begin(), delays.end());
  for (const std::string& strFile : files) {
    QEB_ASSERT(!strFile.empty());
    if (strFile.empty()) continue;
    QebPtr<XParticleEmitter> pEffect = LoadEffect(strFile);
    if (!pEffect) continue;
    // The definition is stored before the emitter is made, so m_Effects can be longer than
    // m_Emitters and the two must not be paired by index.
    def.m_Effects.push_back(pEffect);
    // Persistent: the emitter is not retired when its life runs out.
    pEffect->m_EmitterStaysAliveWhenExpired = 1;
    ParticleService* pService = ParticleService::GetInstance();
    QEB_ASSERT(pService && "instance");
    if (!pService) continue;
    // The pass comes from the tier at this moment, so the tier has to be set before the event is
    // loaded.
    QebPtr<XEmitterEntity> pEmitter = pService->CreateEmitter(pEffect.Get(), GetPassName(m_Tier));
    if (!pEmitter) continue;
    // Emitters wait switched off: idle ones for the first UpdateRuntime, the others for their
    // message.
    pEmitter->SetActive(false, true);
    def.m_Emitters.push_back(pEmitter);
  }
  def.m_bLoaded = true;
  if (!files.empty())
    WS_Report(20, "WS_RSGNodeParticle: '%s' made %u of %u emitters in %s", def.m_Filename.c_str(),
                    static_cast<uint32_t>(def.m_Emitters.size()), static_cast<uint32_t>(files.size()),
                    GetPassName(m_Tier));
  return true;
}

void WS_RSGNodeParticle::PrepareRuntime() {
  WS_RSGNodeTrigger::PrepareRuntime();
  LoadEvent(m_IdleParticleEvent);
  for (auto& [uHash, def] : m_ParticleActions) LoadEvent(def);
}

XVector3f WS_RSGNodeParticle::WindForce() const {
  WS_System* pWorld = WS_System::GetInstance();
  const WS_RunTimeSceneGraph* pGraph = pWorld->GetRunTimeSceneGraph();
  if (!pGraph) return {0.0f, 0.0f, 0.0f};
  // The wind is scaled by 100 and has no depth part: (0.5, -0.2) becomes the force (50, -20, 0).
  return {pGraph->m_Wind[0] * 100.0f, pGraph->m_Wind[1] * 100.0f, 0.0f};
}

void WS_RSGNodeParticle::StartEmitter(XEmitterEntity& emitter, const XVector3f& force) const {
  const XVector3f position = m_WorldMatrix.GetTranslation();
  const float afPosition[3] = {position.x, position.y, position.z};
  const float afForce[3] = {force.x, force.y, force.z};
  emitter.SetActive(true, false);
  emitter.SetPosition(afPosition);
  emitter.SetWindVector(afForce);
}

bool WS_RSGNodeParticle::OnRTMessage(const RT_Message& message) {
  const auto it = m_ParticleActions.find(message.m_uNameHash);
  // A message without a response here does not reach the trigger's own handling either, and still
  // returns true.
  if (it == m_ParticleActions.end()) return true;
  WS_RSGNodeTrigger::OnRTMessage(message);
  const XVector3f force = WindForce();
  for (const QebPtr<XEmitterEntity>& pEmitter : it->second.m_Emitters) StartEmitter(*pEmitter, force);
  return true;
}

bool WS_RSGNodeParticle::UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive,
                                       const XMatrix4f& parentMatrix, float fParentAngle) {
  TriggerUpdateRuntime(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  WS_System* pWorld = WS_System::PeekInstance();
  // A node below the water surface is destroyed: with the water at 120, a node at y 100 goes out.
  // The flag is not cleared here when the water falls again.
  if (!m_bDestroyed && pWorld && pWorld->GetWaterGeomManager().m_fWaterLevel > WorldY()) m_bDestroyed = true;
  if (m_IdleParticleEvent.m_Emitters.empty()) return true;
  const XVector3f force = WindForce();
  for (const QebPtr<XEmitterEntity>& pEmitter : m_IdleParticleEvent.m_Emitters) {
    // Running emitters are given place and wind anew on each update, so they follow a moving node.
    // Once destroyed, they stop emitting but the particles already in the air are not cleared.
    if (m_bDestroyed)
      pEmitter->SetActive(false, false);
    else
      StartEmitter(*pEmitter, force);
  }
  return true;
}

bool WS_RSGNodeParticle::SerialiserIn(const Json::Value& value) {
  if (!WS_RSGNodeTrigger::SerialiserIn(value)) return false;
  const Json::Value& p = WS_Json::Member(value, "WS_RSGNodeParticle");
  WS_RSGNodeParticleImpl::ReadEventDef(WS_Json::Member(p, "m_IdleParticleEvent"), m_IdleParticleEvent);
  // The old responses are released explicitly before they are read anew, so that their emitters
  // are switched off and not just forgotten.
  for (auto& [uHash, def] : m_ParticleActions) def.Release();
  WS_ReadActions(WS_Json::Member(p, "m_ParticleActions"), m_ParticleActions, &WS_RSGNodeParticleImpl::ReadEventDef);
  return true;
}

bool WS_RSGNodeParticle::SerialiserOut(Json::Value& value) const {
  if (!WS_RSGNodeTrigger::SerialiserOut(value)) return false;
  Json::Value& p = value["WS_RSGNodeParticle"];
  WS_RSGNodeParticleImpl::WriteEventDef(p["m_IdleParticleEvent"], m_IdleParticleEvent);
  WS_WriteActions(p["m_ParticleActions"], m_ParticleActions, &WS_RSGNodeParticleImpl::WriteEventDef);
  return true;
}
