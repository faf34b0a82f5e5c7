// Found games as a search's finder lists them: a match whose game data
// carries the advertised "SlotsTaken", "Slots", "HostName", "SchemeName"
// and "MapName", made without a platform.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformMatchImpl.h"

namespace test_support {

// The game data's form, with the counts of the type given.
inline QebPlatform::ImplPtr<QebPlatform::DataFormImpl> FoundGameForm(QebPlatform::ClassIdEnum eCounts) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("MatchData"), "Test");
  form->AddField("SlotsTaken", eCounts);
  form->AddField("Slots", eCounts);
  form->AddField("HostName", QebPlatform::kClassId_String);
  form->AddField("SchemeName", QebPlatform::kClassId_String);
  form->AddField("MapName", QebPlatform::kClassId_String);
  return form;
}

inline QebPlatform::Match FoundGame(uint32_t uTaken, uint32_t uSlots, const char* pszHost, const char* pszScheme,
                                    const char* pszMap) {
  static const QebPlatform::ImplPtr<QebPlatform::DataFormImpl> s_Form = FoundGameForm(QebPlatform::kClassId_Uint32);
  QebPlatform::Docket data(new QebPlatform::DataPageImpl(s_Form.Get()));
  data.SetUint32("SlotsTaken", uTaken);
  data.SetUint32("Slots", uSlots);
  data.SetString("HostName", pszHost);
  data.SetString("SchemeName", pszScheme);
  data.SetString("MapName", pszMap);
  return QebPlatform::Match(new QebPlatform::MatchImpl(uTaken + 1, nullptr, data.GetImpl(), 0));
}

// A game that advertises its counts as texts.
inline QebPlatform::Match FoundGameOfStrings(const char* pszTaken, const char* pszSlots) {
  static const QebPlatform::ImplPtr<QebPlatform::DataFormImpl> s_Form = FoundGameForm(QebPlatform::kClassId_String);
  QebPlatform::Docket data(new QebPlatform::DataPageImpl(s_Form.Get()));
  data.SetString("SlotsTaken", pszTaken);
  data.SetString("Slots", pszSlots);
  return QebPlatform::Match(new QebPlatform::MatchImpl(1, nullptr, data.GetImpl(), 0));
}

}  // namespace test_support
