// The news service: the maker's news articles, read from the web service.
// None are fetched in this build: the article list stays empty.
//
// An engine service that the game flow creates at boot; it polls every
// logic tick and has nothing to do.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"

inline constexpr GUID CLSID_NewsMan = {
    0x7A9ABD2A, 0x625C, 0x4CBC, {0x88, 0x12, 0x6E, 0xB0, 0x8E, 0xD7, 0x2D, 0x0D}};

class NewsMan : public NetSingleService<NewsMan> {
  QEB_DECLARE_CLASS_RECORD(NewsMan, XServiceClass)

 public:
  NewsMan();
};
