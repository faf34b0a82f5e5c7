// The audio options screen's four volume bars. Each field reads one level
// (0 to 1), steps it by a tenth when one of the bar's arrow buttons is
// pressed (a button named with "down" lowers it, else one named with "up"
// raises it), puts the new level into effect at once and shows it as a
// percentage in both numbers.
//
// The music, effects and speech levels live in the UI cache until the
// options are applied; the narration level is the primary user's saved one
// and is stored at once. The speech field plays a sample of the edited
// team's speech bank on every press, also at the bounds.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_volume {

inline constexpr uint16_t kFieldMusicVolume = 0x173;
inline constexpr uint16_t kFieldEffectsVolume = 0x174;
inline constexpr uint16_t kFieldNarrationVolume = 0x175;
inline constexpr uint16_t kFieldSpeechVolume = 0x1E8;

// The sample the speech field plays: this, "/" and the speech bank.
inline constexpr const char* kSpeechSampleRoot = "Zarns/Frontend_Speech";

// 0 for a null query or a press without an item; else 1.
int NDSPRIMER_MusicVolume(cNDS_Query* pQuery);
int NDSPRIMER_EffectsVolume(cNDS_Query* pQuery);
// Reports "!\"Are you looking for speech volume?\"" on every call: the
// screens are meant to use the speech field.
int NDSPRIMER_NarrationVolume(cNDS_Query* pQuery);
int NDSPRIMER_SpeechVolume(cNDS_Query* pQuery);

// Registers the four fields in the order above; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_volume
