// nds_news: the primers of the news articles of the game's web service, over
// the news service's list (context 13039, index = position + 1): the list,
// each article's title, bodies, pictures, date, layout and link. Activating
// a link asks the platform to open it, an https address only.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_news {

inline constexpr uint16_t kFieldNewsTitle = 0x1C4;
int NDSPRIMER_NewsTitle(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsList = 0x1C5;
int NDSPRIMER_NewsList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsImage1 = 0x1C6;
int NDSPRIMER_NewsImage1(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsImage2 = 0x1C7;
int NDSPRIMER_NewsImage2(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsBody1 = 0x1C8;
int NDSPRIMER_NewsBody1(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsBody2 = 0x1C9;
int NDSPRIMER_NewsBody2(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsPreviewImage = 0x1CA;
int NDSPRIMER_NewsPreviewImage(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsDate = 0x1CB;
int NDSPRIMER_NewsDate(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsLink = 0x1CC;
int NDSPRIMER_NewsLink(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldNewsLayout = 0x1CD;
int NDSPRIMER_NewsLayout(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[10];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_news
