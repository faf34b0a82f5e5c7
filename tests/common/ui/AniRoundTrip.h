// The check every timeline command's file form gets: a command of the type
// with each saved field changed (by the caller's fill) keeps them through
// save and load and through Clone, names its type in the file, and Reset
// brings the saved defaults back.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>

#include "common/ui/cVI2_2DAni.h"

namespace anitest {

inline void ExpectFileRoundTrip(uint32_t uType, const std::function<void(cVI2_2DAni&)>& fill) {
  SCOPED_TRACE(cVI2_2DAni::TypeName(uType));
  std::unique_ptr<cVI2_2DAni> pCommand(cVI2_2DAni::Create(uType));
  ASSERT_NE(pCommand, nullptr);
  EXPECT_EQ(pCommand->GetAniType(), uType);
  Json::Value defaults;
  pCommand->SaveJSON(defaults);
  pCommand->SetWindow(3.0f, 7.0f);
  pCommand->SetEditorActive(false);
  fill(*pCommand);
  Json::Value saved;
  pCommand->SaveJSON(saved);
  EXPECT_NE(saved, defaults);
  EXPECT_EQ(saved["aniType"].asUInt(), uType);

  std::unique_ptr<cVI2_2DAni> pLoaded(cVI2_2DAni::Create(uType));
  pLoaded->LoadJSON(saved);
  Json::Value again;
  pLoaded->SaveJSON(again);
  EXPECT_EQ(again, saved);

  std::unique_ptr<cVI2_2DAni> pClone(pCommand->Clone());
  Json::Value cloned;
  pClone->SaveJSON(cloned);
  EXPECT_EQ(cloned, saved);

  pClone->Reset();
  Json::Value reset;
  pClone->SaveJSON(reset);
  EXPECT_EQ(reset, defaults);
}

}  // namespace anitest
