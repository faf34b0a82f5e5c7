#include "game/netplay/NewsMan.h"

#include <utility>

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NewsManInfo = {"NewsMan", 0, sizeof(NewsMan), &CLSID_NewsMan, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass NewsMan::c_class(&s_NewsManInfo, &Service::c_class, &QebCreateTracked<NewsMan>,
                               kCategoryService, nullptr);

NewsMan::NewsMan()
    : NetSingleService("NewsMan", "NewsMan: least form, no news is fetched: the article list stays empty") {}

void NewsMan::SetArticles(std::vector<Article> articles) {
  m_Articles = std::move(articles);
  m_NewsChanged.Raise();
}

float NewsMan::LogicalUpdate(float fTime) {
  m_NewsChanged.Update();
  return NetIdleService::LogicalUpdate(fTime);
}
