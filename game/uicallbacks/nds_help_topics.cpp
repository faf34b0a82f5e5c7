#include "game/uicallbacks/nds_help_topics.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_help_topics {

int NDSPRIMER_HelpTopicList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HelpTopicTitle(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HelpTopicPicture(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HelpTopicText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[4] = {
    {&NDSPRIMER_HelpTopicList, kFieldHelpTopicList},
    {&NDSPRIMER_HelpTopicTitle, kFieldHelpTopicTitle},
    {&NDSPRIMER_HelpTopicPicture, kFieldHelpTopicPicture},
    {&NDSPRIMER_HelpTopicText, kFieldHelpTopicText},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_help_topics
