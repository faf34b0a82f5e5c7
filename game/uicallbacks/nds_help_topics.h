// nds_help_topics: the primers of the how-to-play screen's topics (context
// 13033, index = position + 1): the list of the topics read at boot, and a
// topic's title and text keys and its picture. A context of another kind
// answers 0.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_help_topics {

inline constexpr uint16_t kFieldHelpTopicList = 0x124;
int NDSPRIMER_HelpTopicList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHelpTopicTitle = 0x125;
int NDSPRIMER_HelpTopicTitle(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHelpTopicPicture = 0x126;
int NDSPRIMER_HelpTopicPicture(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHelpTopicText = 0x127;
int NDSPRIMER_HelpTopicText(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[4];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_help_topics
