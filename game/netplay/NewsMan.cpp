#include "game/netplay/NewsMan.h"

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_NewsManInfo = {
    "NewsMan", 0, sizeof(NewsMan), &CLSID_NewsMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NewsMan::c_class(&s_NewsManInfo, &Service::c_class, &QebCreateTracked<NewsMan>, kCategoryService,
                                 nullptr);

NewsMan::NewsMan() : NetIdleService("NewsMan: least form, no news is fetched: the article list stays empty") {
  if (c_pTheInstance != nullptr) QebAssertFailed("NewsMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

NewsMan::~NewsMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}
