// A channel for the award queue and the awarders under test: pages of the
// fixture's dictionary, every sent request kept with its pending gopher,
// a retry delay and a clock the test sets.
#pragma once

#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformAwardChannel.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

namespace QebPlatformTest {

inline const char* AwardForms() {
  return "data_forms = {\n"
         "  AchievementsDataItem = { AchievementName = kClassId_String; }\n"
         "  PortalAwardAchievements = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " AchievementsData = kClassId_Vector; }\n"
         "  PortalReadAchievements = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
         "  AwardDataItem = { AwardName = kClassId_String; }\n"
         "  PortalGivePlayerAwards = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " AwardsList = kClassId_Vector; }\n"
         "}\n";
}

class TestAwardChannel : public QebPlatform::AwardChannel {
 public:
  struct Sent {
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page;
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> gopher;
  };
  explicit TestAwardChannel(QebPlatform::DataDictImpl* pDict) : m_pDict(pDict) {}

  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> CreateAwardPage(const char* pszForm) override {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = m_pDict->SearchForm(QebPlatform::FieldKey(pszForm));
    return form ? new QebPlatform::DataPageImpl(form.Get()) : nullptr;
  }
  QebPlatform::ImplPtr<QebPlatform::GopherImpl> SendAwardPage(
      QebPlatform::ImplPtr<QebPlatform::DataPageImpl>& page) override {
    Sent sent{page, new QebPlatform::GopherImpl(++m_uLastGophid)};
    page.Reset();
    m_Sent.push_back(sent);
    return sent.gopher;
  }
  uint32_t GetSwitchAwardRetryDelay() const override { return m_uDelayMs; }
  uint32_t GetConfigAwardRetryDelay() const override { return m_uDelayMs; }
  float GetAwardTime() const override { return m_fNow; }

  // The names of a sent request's items (the vector and item field given).
  static std::vector<std::string> Names(const QebPlatform::DataPageImpl& page, const char* pszVector,
                                        const char* pszName) {
    std::vector<std::string> names;
    QebPlatform::DataVector list;
    page.Get(pszVector, list);
    for (const QebPlatform::Object& item : list) {
      XtsString name;
      static_cast<QebPlatform::DataPageImpl*>(item.GetImpl())->Get(pszName, name);
      names.emplace_back(name.GetText());
    }
    return names;
  }
  // An answer of pages of the form, each with the name field set.
  QebPlatform::DataVector Answers(const char* pszForm, const char* pszField, const std::vector<std::string>& names) {
    QebPlatform::DataVector answers;
    for (const std::string& name : names) {
      QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = CreateAwardPage(pszForm);
      page->Set(pszField, XtsString(name.c_str()));
      answers.Add(QebPlatform::Object(page.Get()));
    }
    return answers;
  }

  std::vector<Sent> m_Sent;
  uint32_t m_uDelayMs = 0;
  float m_fNow = 1.0f;

 private:
  QebPlatform::DataDictImpl* m_pDict;
  uint32_t m_uLastGophid = 0;
};

}  // namespace QebPlatformTest
