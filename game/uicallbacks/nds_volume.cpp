/*
 * Reads, steps, clamps, stores and applies a volume level in one shared primer, which the
 * registered fields call with different Level values. A plain query reads the level and shows it;
 * a button press first moves it by a tenth. A level that changed is written back before it goes to
 * the sound managers, and an unchanged one skips both steps. No level is kept here between calls:
 * it lives in the UI cache's options or, for narration, in the primary gamer's save.
 */
#include "game/uicallbacks/nds_volume.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/saves/SaveGameHelper.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_volume {
namespace {

// The order matters: the values index both kNames tables below. kSpeech is the level the cache
// holds as m_NarrationVolume, while kNarration is the saved one.
enum class Level { kMusic, kEffects, kNarration, kSpeech };

constexpr float kStep = 0.1f;

float ReadLevel(Level eLevel) {
  if (eLevel == Level::kNarration) return SaveGameHelper::GetNarrationVolume(SaveGameHelper::GetPrimaryGamer());
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return 0.0f;
  const NUI_Cache::Options& options = pCache->GetOptions();
  if (eLevel == Level::kMusic) return options.m_MusicVolume;
  if (eLevel == Level::kEffects) return options.m_SoundVolume;
  return options.m_NarrationVolume;
}

void StoreLevel(Level eLevel, float fLevel) {
  if (eLevel == Level::kNarration) {
    SaveGameHelper::SetNarrationVolume(SaveGameHelper::GetPrimaryGamer(), fLevel);
    return;
  }
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return;
  NUI_Cache::Options& options = pCache->GetOptions();
  if (eLevel == Level::kMusic)
    options.m_MusicVolume = fLevel;
  else if (eLevel == Level::kEffects)
    options.m_SoundVolume = fLevel;
  else
    options.m_NarrationVolume = fLevel;
}

// Narration and speech share the third slot of SetVolumes, so whichever was changed last is the
// one sent there. The slots of the other levels get -1.
void ApplyLevel(Level eLevel, float fLevel) {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
    if (eLevel == Level::kMusic)
      pSound->SetVolumes(fLevel, -1.0f, -1.0f, -1.0f);
    else if (eLevel == Level::kEffects)
      pSound->SetVolumes(-1.0f, fLevel, -1.0f, -1.0f);
    else
      pSound->SetVolumes(-1.0f, -1.0f, fLevel, -1.0f);
  }
  if (SoundMan* pSoundMan = SoundMan::GetInstance()) pSoundMan->CacheVolumes();
  static const char* const kNames[] = {"music", "effects", "narration", "speech"};
  QebPrintf("Volume field: the audio output's %s at %.2f\n", kNames[static_cast<int>(eLevel)],
            static_cast<double>(fLevel));
}

void PlaySpeechSample() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The null pointer covers a missing cache: the event name then ends in the slash, since adding a
  // null char pointer to a std::string is undefined.
  const char* pszBank = pCache != nullptr ? pCache->m_EditTeam.GetSpeechBank().c_str() : nullptr;
  const std::string strEvent = std::string(kSpeechSampleRoot) + "/" + (pszBank != nullptr ? pszBank : "");
  SoundMan::PlaySound(strEvent.c_str());
}

int VolumePrimer(cNDS_Query* pQuery, Level eLevel) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const bool bUserAction = (pQuery->m_Flags & cNDS_Query::NDSQUERY_USER_ACTION) != 0;
  // The step is worked out from the pressed item, so a press without one stops before any level is
  // read or changed.
  if (bUserAction && pQuery->m_pItem == nullptr) {
    pQuery->m_Value = 0;
    return 0;
  }
  const float fOld = ReadLevel(eLevel);
  float fNew = fOld;
  if (bUserAction) {
    fNew = fOld + kStep * static_cast<float>(NDS_ButtonStep(pQuery->m_pItem));
    // Narration is left out because its level goes straight to the save and not into the cached
    // options.
    if (eLevel != Level::kNarration) NDS_NoteModifiedLockGroup(pQuery);
    if (eLevel == Level::kSpeech) PlaySpeechSample();
  }
  // Clamped before the comparison: a press at a bound changes nothing and
  // leaves the audio output alone.
  fNew = std::clamp(fNew, 0.0f, 1.0f);
  // This also runs without a press when the stored level was out of range: 1.2 is clamped to 1.0,
  // differs from the old value, and is stored and applied.
  if (fNew != fOld) {
    StoreLevel(eLevel, fNew);
    ApplyLevel(eLevel, fNew);
    static constexpr const char* kNames[] = {"music", "effects", "narration", "speech"};
    QebPrintf("Options: the %s level is now %.2f\n", kNames[static_cast<int>(eLevel)], fNew);
  }
  // Single precision throughout: 0.9f - 0.1f shows 79, not 80.
  const float fPercent = fNew * 100.0f;
  // The cast drops the fraction, so 79.99999 becomes 79.
  pQuery->m_Value = pQuery->m_Value2 = static_cast<int32_t>(fPercent);
  return 1;
}

}  // namespace

int NDSPRIMER_MusicVolume(cNDS_Query* pQuery) { return VolumePrimer(pQuery, Level::kMusic); }
int NDSPRIMER_EffectsVolume(cNDS_Query* pQuery) { return VolumePrimer(pQuery, Level::kEffects); }

int NDSPRIMER_NarrationVolume(cNDS_Query* pQuery) {
  QebAssertFailed(__FILE__, __LINE__, "!\"Are you looking for speech volume?\"");
  return VolumePrimer(pQuery, Level::kNarration);
}

int NDSPRIMER_SpeechVolume(cNDS_Query* pQuery) { return VolumePrimer(pQuery, Level::kSpeech); }

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_MusicVolume, kFieldMusicVolume},
      {&NDSPRIMER_EffectsVolume, kFieldEffectsVolume},
      {&NDSPRIMER_NarrationVolume, kFieldNarrationVolume},
      {&NDSPRIMER_SpeechVolume, kFieldSpeechVolume},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_volume
