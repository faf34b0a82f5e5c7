// Shared helpers of the platform data tests: a fixture that starts the data
// tree system and holds a dictionary, and form declarations from text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatformTest {

// A platform object that counts its destructions.
class CountedObject : public QebPlatform::ObjectImpl {
 public:
  explicit CountedObject(int& destroyed) : m_Destroyed(destroyed) {}
  ~CountedObject() override { ++m_Destroyed; }

 private:
  int& m_Destroyed;
};

// A "data_forms" block (or any tree) from script data text.
inline QebPtr<QebScript::Datum> ParseTree(const char* pszText) {
  return QebScript::Datum::Parse("forms.txt", pszText, pszText + std::strlen(pszText));
}

class PlatformDataFixture : public ::testing::Test {
 protected:
  void SetUp() override { QebScript::Datum::InitSystem(); }
  void TearDown() override {
    m_Dict.Reset();
    QebScript::Datum::ShutdownSystem();
  }
  // Imports the block's declarations under the group.
  void Import(const char* pszGroup, const char* pszBlock) {
    QebPtr<QebScript::Datum> block = ParseTree(pszBlock);
    ASSERT_TRUE(block) << pszBlock;
    m_Dict->ImportForms(pszGroup, *block);
  }
  // A new page of a registered form.
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> NewPage(const char* pszForm) {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = m_Dict->SearchForm(QebPlatform::FieldKey(pszForm));
    EXPECT_TRUE(form) << pszForm;
    return form ? new QebPlatform::DataPageImpl(form.Get()) : nullptr;
  }

  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> m_Dict = new QebPlatform::DataDictImpl;
};

}  // namespace QebPlatformTest
