/*
 * Builds the catalogue of particle effects from text files at birth and answers lookups in it by
 * name or hash. The birth message starts the particle service first, then Load reads the list and
 * turns the text of each effect file into one Effect record. Emitter files are shared between
 * effects: an Entry carries a slot number that means the same definition in m_Definitions and in
 * ParticleEmitterLibrary. m_Current and m_CurrentCount are scratch space between parsing and
 * building, so effects are built one at a time. The death message frees the records and the shader
 * library.
 */
#include "game/effects/ParticleMan.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/effects/EffectsLog.h"
#include "game/effects/ParticleEmitterLibrary.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XSPxClassIds.h"

static const QebClassInfo s_ParticleManInfo = {
    "ParticleMan", 0, sizeof(ParticleMan), &CLSID_ParticleMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ParticleMan::c_class(&s_ParticleManInfo, &Service::c_class, &QebCreateTracked<ParticleMan>,
                                   kCategoryService, nullptr);

namespace ParticleManText {

// One line from *ppText: up to the first CR or LF; the whole run of CR and
// LF after it is skipped. Answers the line's length (0 only when the text
// begins with a line break, or is used up).
uint32_t NextLine(const char** ppText, const char** ppLine) {
  // Needs zero-terminated text, since no length is passed. For "a\r\n\r\nb" the first call answers
  // 1 and leaves *ppText at "b", so blank lines between entries are never seen by the callers.
  const char* p = *ppText;
  *ppLine = p;
  while (*p != '\0' && *p != '\r' && *p != '\n') ++p;
  const uint32_t uLength = static_cast<uint32_t>(p - *ppLine);
  while (*p == '\r' || *p == '\n') ++p;
  *ppText = p;
  return uLength;
}

// Searches by length because a line is a slice of the whole text with no terminator of its own.
// puAt may be null when the caller needs no position, and is left unwritten when nothing matches.
bool Contains(const char* pLine, uint32_t uLength, const char* pszKey, uint32_t* puAt) {
  const uint32_t uKey = static_cast<uint32_t>(std::strlen(pszKey));
  // Adding uKey to i, rather than subtracting it from uLength, keeps the unsigned test right for
  // lines shorter than the key: the loop then does not run.
  for (uint32_t i = 0; i + uKey <= uLength; ++i)
    if (std::memcmp(pLine + i, pszKey, uKey) == 0) {
      if (puAt != nullptr) *puAt = i;
      return true;
    }
  return false;
}

// Seconds as a decimal fraction, to whole milliseconds truncated towards
// zero; text that is no number reads as 0, and the result is kept within
// 0..one day so that no conversion overflows.
int32_t DelayMs(const char* pBegin, const char* pEnd) {
  while (pBegin < pEnd && (*pBegin == ' ' || *pBegin == '\t')) ++pBegin;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
  // before the call.
  if (pBegin < pEnd && *pBegin == '+') ++pBegin;
  double fSeconds = 0.0;
  const std::from_chars_result result = std::from_chars(pBegin, pEnd, fSeconds);
  // Written as a negated comparison so that a NaN also answers 0, along with negative values and
  // numbers out of double's range.
  if (result.ec != std::errc() || !(fSeconds > 0.0)) return 0;
  const double fMs = fSeconds * 1000.0;
  // The limit is tested before the cast, because converting a double that int32_t cannot hold is
  // undefined. "0.25" gives 250, and "90000" gives 86400000.
  return fMs >= 86400000.0 ? 86400000 : static_cast<int32_t>(fMs);
}

// Reads "particles:/<name>" whole, with a zero byte after it. False (with
// the report and a log line) when it cannot be opened or read.
bool ReadTextFile(const char* pszName, const char* pszOpenReport, std::vector<char>& text) {
  // The prefix takes 11 bytes and a stored name at most 255 plus its zero, 267 in all, so the 16
  // extra bytes are enough.
  char szPath[ParticleMan::kNameSize + 16];
  std::snprintf(szPath, sizeof(szPath), "particles:/%s", pszName);
  XFile file;
  XStreamStats stats;
  if (file.Open(szPath, kOpen_Read) < 0 || file.Stat(&stats) < 0) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, pszOpenReport);
    EffectsLog::Line("ParticleMan: %s could not be opened", szPath);
    return false;
  }
  if (stats.uSize > ParticleMan::kMaxTextFile) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, "hRes==S_OK");
    EffectsLog::Line("ParticleMan: %s is larger than %u bytes and is not read", szPath, ParticleMan::kMaxTextFile);
    return false;
  }
  // Assigning replaces whatever an earlier file left in the caller's buffer. The extra zero byte
  // is what ends the parsers' loops, and it makes an empty file a valid empty text.
  text.assign(stats.uSize + 1u, '\0');
  uint32_t uRead = 0;
  if (stats.uSize != 0 && (file.Read(text.data(), stats.uSize, &uRead) < 0 || uRead != stats.uSize)) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, "hRes==S_OK");
    EffectsLog::Line("ParticleMan: %s could not be read", szPath);
    return false;
  }
  return true;
}

}  // namespace ParticleManText

ParticleMan::ParticleMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ParticleMan.cpp", __LINE__, "c_pTheInstance == 0");
  // The newest instance takes the pointer even after the report above; the destructor clears it
  // only if it still points to the object being destroyed.
  c_pTheInstance = this;
  std::memset(m_FileNames, 0, sizeof(m_FileNames));
  std::memset(m_Current, 0, sizeof(m_Current));
  std::memset(m_Definitions, 0, sizeof(m_Definitions));
  // The alias must be in place before Load runs, since the list, the effect files and the emitter
  // files are opened through "particles:/".
  if (IXStorage* pStorage = QebGetDefaultFileSystem())
    pStorage->AddAlias("particles", "bootCommon:/Particles/", nullptr);
}

ParticleMan::~ParticleMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Null and "" both answer 5381. The arithmetic is unsigned, so it wraps without undefined
// behaviour. For "a": 5381 * 33 = 177573, xor 97 = 177604. Letter case counts.
int32_t ParticleMan::HashName(const char* pszName) {
  uint32_t h = 5381u;
  if (pszName != nullptr)
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p != 0; ++p) h = (h * 33u) ^ *p;
  return static_cast<int32_t>(h);
}

HRESULT ParticleMan::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth) {
    // The base class handles birth first, and if it fails nothing is started or loaded.
    const HRESULT hr = Service::OnMessage(pMsg);
    if (hr < 0) return hr;
    // Comes before Load, which passes the emission rate and the shader library on to the service
    // if there is one.
    StartParticleService();
    Load();
    return hr;
  }
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath) {
    // The catalogue's own data goes before the base class handles the death message.
    FreeEffects();
    ParticleEmitterLibrary::Get().ReleaseShaderLibrary();
  }
  return Service::OnMessage(pMsg);
}

void ParticleMan::StartParticleService() {
  // An existing service is left as it is, including its log sink.
  if (ParticleService::GetInstance() != nullptr) return;
  TaskManager* pManager = TaskManager::GetInstance();
  if (pManager == nullptr) return;
  // The new object is reached through GetInstance below, so a start counts as successful only if
  // creation also registered the instance. pObject keeps its reference until AddTask has returned.
  QebPtr<IXUnknown> pObject = QebCreateObject(CLSID_ParticleService);
  ParticleService* pService = ParticleService::GetInstance();
  if (!pObject || pService == nullptr || pManager->AddTask(pService, kRootTaskId) == kTaskIdInvalid) {
    EffectsLog::Line("ParticleMan: the particle service could not be started: emitters are not made");
    return;
  }
  EffectsLog::Line("ParticleMan: the particle service runs");
  // The service says once when its first particles live.
  ParticleService::SetLogSink([](const char* pszLine) { EffectsLog::Line("%s", pszLine); });
}

void ParticleMan::Load() {
  ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
  if (const char* pszNote = library.GetLeastFormNote()) EffectsLog::Line("%s", pszNote);
  // Set before any definition is loaded, so that FindOrLoadDefinition gives each new definition
  // the application's rate.
  SetRateModifier(c_fApplicationRate);
  std::vector<char> text;
  if (ParticleManText::ReadTextFile("ParticleList.txt",
                                    "hRes==S_OK && \"Could not load in the Particle List file\"", text))
    ReadEffectList(text.data());
  // When the list could not be read no names were added by it. An effect file that cannot be read
  // is skipped and gets no record, and the remaining files are still built.
  for (uint32_t i = 0; i < m_NumParticleFiles; ++i) {
    if (!ParticleManText::ReadTextFile(m_FileNames[i],
                                       "hRes==S_OK && \"Could not load in the Particle List file\"", text))
      continue;
    BuildEffect(m_FileNames[i], text.data());
  }
  if (!library.LoadShaderLibrary("bootBundles:/ParticleShaders.qeb") && library.GetLeastFormNote() == nullptr)
    QebAssertFailed("ParticleMan.cpp", __LINE__, "XSUCCEEDED(hRes)");
  // Says that loading has run through, not that every file was read.
  m_bLoaded = true;
  EffectsLog::Line("ParticleMan: %u effects with %u emitter files from particles:/ParticleList.txt",
                   GetEffectCount(), m_NumParticleEmitters);
  if (library.GetLeastFormNote() == nullptr) {
    uint32_t uLoaded = 0;
    for (uint32_t i = 0; i < m_NumParticleEmitters; ++i) uLoaded += m_Definitions[i].m_bLoaded ? 1u : 0u;
    EffectsLog::Line("particle effects: %u definitions, shader library with %u groups", uLoaded,
                     library.GetShaderGroupCount());
  }
}

// Destroys the Effect records, so pointers handed out by FindEffect and FindEffectByHash end here.
// The file names and the definition table stay.
void ParticleMan::FreeEffects() { m_Effects.clear(); }

void ParticleMan::ReadEffectList(const char* pszText) {
  const char* p = pszText;
  while (*p != '\0') {
    const char* pLine = nullptr;
    const uint32_t uLength = ParticleManText::NextLine(&p, &pLine);
    // NextLine swallows runs of line breaks, so a length of 0 can come up for the first line
    // alone: a text that opens with a line break yields no names.
    if (uLength == 0) break;
    if (pLine[0] == '/') continue;
    uint32_t uAt = 0;
    if (!ParticleManText::Contains(pLine, uLength, ".txt", &uAt)) continue;
    // The name runs from the line's start through the first ".txt" and the rest is dropped:
    // "Fire.txt x" has uAt 4, so uName is 8 and "Fire.txt" is stored.
    const uint32_t uName = uAt + 4;
    if (uName >= kNameSize) {
      QebAssertFailed("ParticleMan.cpp", __LINE__, "n != -1");
      continue;
    }
    if (m_NumParticleFiles >= kMaxFiles) {
      QebAssertFailed("ParticleMan.cpp", __LINE__, "m_NumParticleFiles<MAX_PARTICLE_FILES");
      continue;
    }
    std::memcpy(m_FileNames[m_NumParticleFiles], pLine, uName);
    m_FileNames[m_NumParticleFiles][uName] = '\0';
    ++m_NumParticleFiles;
  }
}

// Fills m_Current for the BuildEffect call in progress, overwriting the previous file's entries. A
// "Delay = " line belongs to the entry line before it.
void ParticleMan::ParseEffectFile(const char* pszText) {
  m_CurrentCount = 0;
  const char* p = pszText;
  bool bRefused = false;  // the latest entry line was left out
  while (*p != '\0') {
    const char* pLine = nullptr;
    const uint32_t uLength = ParticleManText::NextLine(&p, &pLine);
    if (uLength == 0) break;
    if (pLine[0] == '/') continue;
    if (ParticleManText::Contains(pLine, uLength, "File = ", nullptr)) {
      // Assumed refused until the entry is stored, so that the delay of a refused entry does not
      // overwrite the delay of the one before it.
      bRefused = true;
      const uint32_t uName = uLength > 7 ? uLength - 7 : 0;
      if (uName >= kNameSize) {
        QebAssertFailed("ParticleMan.cpp", __LINE__, "n != -1");
        continue;
      }
      if (m_CurrentCount >= kMaxEntries) {
        QebAssertFailed("ParticleMan.cpp", __LINE__, "m_NumEntries<MAX_EMITTERS_PER_EFFECT");
        continue;
      }
      ParsedEntry& entry = m_Current[m_CurrentCount++];
      std::memcpy(entry.m_Name, pLine + 7, uName);
      entry.m_Name[uName] = '\0';
      entry.m_DelayMs = 0;
      bRefused = false;
      continue;
    }
    if (ParticleManText::Contains(pLine, uLength, "Name = ", nullptr)) continue;
    if (ParticleManText::Contains(pLine, uLength, "Delay = ", nullptr)) {
      // A delay before the first entry, or after a refused one, has no entry.
      if (m_CurrentCount == 0 || bRefused || uLength < 8) continue;
      // "Delay = " is 8 characters long, so "Delay = 1.5" passes "1.5" on and stores 1500.
      m_Current[m_CurrentCount - 1].m_DelayMs = ParticleManText::DelayMs(pLine + 8, pLine + uLength);
    }
  }
}

// Answers the slot for an emitter file, loading it on first use, or kMaxEmitters when the table is
// full, which is no valid index. Names are compared by hash alone.
uint32_t ParticleMan::FindOrLoadDefinition(const char* pszFile, int32_t iHash) {
  for (uint32_t i = 0; i < m_NumParticleEmitters; ++i)
    if (m_Definitions[i].m_Hash == iHash) return i;
  if (m_NumParticleEmitters >= kMaxEmitters) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, "m_NumParticleEmitters<MAX_PARTICLE_EMITTERS");
    return kMaxEmitters;
  }
  const uint32_t uIndex = m_NumParticleEmitters;
  char szPath[kNameSize + 16];
  std::snprintf(szPath, sizeof(szPath), "particles:/%s", pszFile);
  ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
  bool bLoaded = false;
  if (library.GetLeastFormNote() == nullptr) {
    bLoaded = library.LoadDefinition(szPath, uIndex);
  } else {
    // Without a particle library the file is still looked for, so that a
    // missing one is reported as it would be with the library.
    XFile probe;
    bLoaded = false;
    if (probe.Open(szPath, kOpen_Read) >= 0) {
      probe.Close();
      bLoaded = library.LoadDefinition(szPath, uIndex);
    } else {
      QebAssertFailed("ParticleMan.cpp", __LINE__, "hRes==((HRESULT)0L) && \"Could not load in the XML file\"");
      EffectsLog::Line("ParticleMan: %s could not be loaded", szPath);
    }
  }
  if (library.GetLeastFormNote() == nullptr && !bLoaded) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, "hRes==((HRESULT)0L) && \"Could not load in the XML file\"");
    EffectsLog::Line("ParticleMan: %s could not be loaded", szPath);
  }
  // A definition loaded now missed earlier SetRateModifier calls, so it is given the current rate
  // here.
  if (bLoaded) library.SetDefinitionRateModifier(uIndex, m_fRateModifier);
  // The slot is taken even when loading failed. Later effects that name the file find its hash and
  // do not try it again, and GetEmitterDefinition answers null for it.
  m_Definitions[uIndex].m_Hash = iHash;
  m_Definitions[uIndex].m_bLoaded = bLoaded;
  ++m_NumParticleEmitters;
  return uIndex;
}

void ParticleMan::BuildEffect(const char* pszFileName, const char* pszText) {
  ParseEffectFile(pszText);
  std::unique_ptr<Effect> pEffect(new Effect);
  // Clearing the whole record also puts a zero after the name copied below, which is at most
  // kNameSize - 1 bytes long.
  std::memset(pEffect.get(), 0, sizeof(Effect));
  const size_t uLength = std::strlen(pszFileName);
  // "Fire.txt" becomes "Fire", and that shorter name is what gets hashed and looked up.
  const size_t uName = uLength >= 4 ? uLength - 4 : 0;
  std::memcpy(pEffect->m_Name, pszFileName, uName < kNameSize ? uName : kNameSize - 1);
  pEffect->m_Hash = HashName(pEffect->m_Name);
  // Serials start at 1: 0 stands for no record.
  static std::atomic<uint32_t> s_uNextSerial{1};
  pEffect->m_Serial = s_uNextSerial.fetch_add(1);
  uint32_t uCount = 0;
  for (uint32_t i = 0; i < m_CurrentCount; ++i) {
    const uint32_t uIndex = FindOrLoadDefinition(m_Current[i].m_Name, HashName(m_Current[i].m_Name));
    if (uIndex >= kMaxEmitters) continue;  // the table is full: the entry is left out
    pEffect->m_Entries[uCount].m_Definition = uIndex;
    pEffect->m_Entries[uCount].m_DelayMs = m_Current[i].m_DelayMs;
    // Counted apart from i, so entries left out leave no gaps: if the second of three is dropped,
    // the third lands at index 1.
    ++uCount;
  }
  pEffect->m_EntryCount = uCount;
  // Records are held by pointer, so the addresses that lookups hand out stay good while the vector
  // grows.
  m_Effects.push_back(std::move(pEffect));
}

const ParticleMan::Effect* ParticleMan::LookUp(int32_t iHash) const {
  // The index is unsigned, so it is tested before it is lowered; an empty catalogue skips the
  // loop.
  for (size_t i = m_Effects.size(); i-- > 0;)
    if (m_Effects[i]->m_Hash == iHash) return m_Effects[i].get();
  return nullptr;
}

// Effects are asked for by the names the scripts give, or by their hashes:
// the resource log lists each, found in the catalogue (by its name) or
// missing (by the name asked for, or as "hash <n>").
const ParticleMan::Effect* ParticleMan::FindEffectByHash(int32_t iHash) const {
  const Effect* pEffect = LookUp(iHash);
  // The temporary string for a missing hash lives until the Note call ends, so its c_str() is
  // valid there. It is not built while the log is off.
  if (XResourceLog::IsOn())
    XResourceLog::Note("particles", "Effect",
                       pEffect != nullptr ? pEffect->m_Name : ("hash " + std::to_string(iHash)).c_str(),
                       pEffect != nullptr ? XResourceLog::State::kFound : XResourceLog::State::kMissing);
  return pEffect;
}

// A null name answers null without a lookup. Null and empty names are kept out of the resource
// log.
const ParticleMan::Effect* ParticleMan::FindEffect(const char* pszName) const {
  const Effect* pEffect = pszName != nullptr ? LookUp(HashName(pszName)) : nullptr;
  if (pszName != nullptr && *pszName != '\0' && XResourceLog::IsOn())
    XResourceLog::Note("particles", "Effect", pszName,
                       pEffect != nullptr ? XResourceLog::State::kFound : XResourceLog::State::kMissing);
  return pEffect;
}

const ParticleMan::Definition* ParticleMan::GetEmitterDefinition(uint32_t uIndex) const {
  if (uIndex >= m_NumParticleEmitters) {
    QebAssertFailed("ParticleMan.cpp", __LINE__, "index<m_NumParticleEmitters");
    return nullptr;
  }
  // A slot whose file failed to load also answers null, but without a report, so callers must test
  // the result even for an index in range.
  return m_Definitions[uIndex].m_bLoaded ? &m_Definitions[uIndex] : nullptr;
}

void ParticleMan::SetRateModifier(float fRate) {
  ParticleEmitterLibrary& library = ParticleEmitterLibrary::Get();
  library.SetRateModifier(fRate);
  if (ParticleService* pService = ParticleService::GetInstance()) pService->SetRateModifier(fRate);
  // The library and the service have been told by now even if the rate is unchanged, as the
  // service may be newer than the last call. Definitions already carry this rate.
  if (fRate == m_fRateModifier) return;
  m_fRateModifier = fRate;
  for (uint32_t i = 0; i < m_NumParticleEmitters; ++i)
    if (m_Definitions[i].m_bLoaded) library.SetDefinitionRateModifier(i, fRate);
}
