#include "game/uicallbacks/nds_news.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_news {

int NDSPRIMER_NewsTitle(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsImage1(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsImage2(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsBody1(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsBody2(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsPreviewImage(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsDate(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsLink(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewsLayout(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[10] = {
    {&NDSPRIMER_NewsTitle, kFieldNewsTitle},
    {&NDSPRIMER_NewsList, kFieldNewsList},
    {&NDSPRIMER_NewsImage1, kFieldNewsImage1},
    {&NDSPRIMER_NewsImage2, kFieldNewsImage2},
    {&NDSPRIMER_NewsBody1, kFieldNewsBody1},
    {&NDSPRIMER_NewsBody2, kFieldNewsBody2},
    {&NDSPRIMER_NewsPreviewImage, kFieldNewsPreviewImage},
    {&NDSPRIMER_NewsDate, kFieldNewsDate},
    {&NDSPRIMER_NewsLink, kFieldNewsLink},
    {&NDSPRIMER_NewsLayout, kFieldNewsLayout},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_news
