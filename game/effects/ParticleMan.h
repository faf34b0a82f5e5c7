// The game's catalogue of particle effects.
//
// At birth it reads the effect list "particles:/ParticleList.txt", then each
// effect file the list names, and loads each emitter definition file those
// name once, into a table of at most kMaxEmitters definitions. An effect is
// a named group of at most kMaxEntries emitters, each with a start delay.
// Particle-effect entities find effects by name or by name hash (the
// definition id that their logical data keeps) and create one emitter per
// entry from the definition at the entry's index.
//
// Every table is bounded: an extra effect file, emitter file or entry, and
// a name of more than 255 bytes, is reported and left out. An engine
// service, one instance at a time; its tables are written only while it
// loads (at birth, on the main thread) and read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_ParticleMan = {
    0x3D0B43A9, 0x56C2, 0x4E07, {0x9C, 0x1E, 0x62, 0xA8, 0x0F, 0x4B, 0xD1, 0x73}};

class ParticleMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ParticleMan, XServiceClass)

 public:
  static constexpr uint32_t kMaxFiles = 128;
  static constexpr uint32_t kMaxEmitters = 512;
  static constexpr uint32_t kMaxEntries = 24;
  static constexpr uint32_t kNameSize = 256;
  // The largest list or effect file read; far above any real one.
  static constexpr uint32_t kMaxTextFile = 1u << 20;

  struct Entry {
    uint32_t m_Definition;
    int32_t m_DelayMs;
  };
  struct Effect {
    int32_t m_Hash;
    // Never given to another record of any catalogue in this process: an
    // effect that still holds a record of a freed catalogue tells it from a
    // new record that the allocator placed at the same address.
    uint32_t m_Serial;
    char m_Name[kNameSize];
    uint32_t m_EntryCount;
    Entry m_Entries[kMaxEntries];
  };
  struct Definition {
    int32_t m_Hash;
    bool m_bLoaded;  // the particle library holds it
  };

  ParticleMan();
  ~ParticleMan() override;
  static ParticleMan* GetInstance() { return c_pTheInstance; }

  // h = 5381, then h = (h * 33) xor byte over the name's unsigned bytes.
  static int32_t HashName(const char* pszName);

  float LogicalUpdate(float) override { return kUpdateNever; }
  uint32_t GetUpdateFlags() override { return 1; }
  // Birth: the base's handling, then Load. Death: FreeEffects.
  HRESULT OnMessage(Message* pMsg) override;

  // Creates the engine's particle service and adds it to the task manager
  // as a top-level service (once: nothing when one exists).
  void StartParticleService();
  // Reads the list and every effect file, then the shader library.
  virtual void Load();
  virtual void FreeEffects();

  // The steps of Load, for text already read. The list's file names are
  // stored in order (GetFileCount / GetFileName).
  void ReadEffectList(const char* pszText);
  // Parses an effect file and adds its effect under the file name less its
  // last four characters; the entries' emitter files are loaded once each.
  void BuildEffect(const char* pszFileName, const char* pszText);

  // The effect of the name or hash, or null; while the resource log is on,
  // each ask is noted in it (asker "particles", kind "Effect").
  const Effect* FindEffect(const char* pszName) const;
  const Effect* FindEffectByHash(int32_t iHash) const;
  // Reports "index<m_NumParticleEmitters" past the count and answers null.
  const Definition* GetEmitterDefinition(uint32_t uIndex) const;
  void SetRateModifier(float fRate);
  float GetRateModifier() const { return m_fRateModifier; }
  // The rate the application's graphics options start with (1.0 or 0.3),
  // applied by Load.
  static void SetApplicationRate(float fRate) { c_fApplicationRate = fRate; }

  uint32_t GetFileCount() const { return m_NumParticleFiles; }
  const char* GetFileName(uint32_t u) const { return u < m_NumParticleFiles ? m_FileNames[u] : nullptr; }
  uint32_t GetEmitterCount() const { return m_NumParticleEmitters; }
  uint32_t GetEffectCount() const { return static_cast<uint32_t>(m_Effects.size()); }
  bool IsLoaded() const { return m_bLoaded; }

 private:
  struct ParsedEntry {
    char m_Name[kNameSize];
    int32_t m_DelayMs;
  };
  void ParseEffectFile(const char* pszText);
  const Effect* LookUp(int32_t iHash) const;
  uint32_t FindOrLoadDefinition(const char* pszFile, int32_t iHash);

  static inline ParticleMan* c_pTheInstance = nullptr;
  static inline float c_fApplicationRate = 1.0f;

  char m_FileNames[kMaxFiles][kNameSize];
  ParsedEntry m_Current[kMaxEntries];
  Definition m_Definitions[kMaxEmitters];
  uint32_t m_NumParticleFiles = 0;
  uint32_t m_CurrentCount = 0;
  uint32_t m_NumParticleEmitters = 0;
  // In list order; lookups search from the last, so that the last listed
  // effect wins when two names hash alike.
  std::vector<std::unique_ptr<Effect>> m_Effects;
  bool m_bLoaded = false;
  float m_fRateModifier = 1.0f;
};
