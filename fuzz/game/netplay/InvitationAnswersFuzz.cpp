// The platform's answers to the game's standing invitation check and to the
// access checks, as the game takes them: the bytes choose the answer's
// result and its objects (none, empty, pages of the invitation's forms with
// fields present or not, of the right type or not). An accepted invitation
// is taken through the invitation steps (confirmed, left for, allowed) to
// the lobby service's join; the access answers are polled by the lobby
// flow. The platform is a recording stack whose target answers nothing but
// its methods' kill requests, so a join runs to its deadline. Nothing may
// read past an answer, hang, or leave the flow anywhere but idle with one of
// its error codes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzByteReader.h"
#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/game/netplay/RecordingPlatform.h"

namespace {

constexpr uint64_t kInviteFuzzGamer = 0x5151;

const QebPlatform::Result kInviteFuzzResults[] = {QebPlatform::kResult_Success, QebPlatform::kResult_Failure,
                                                  QebPlatform::kResult_Aborted, QebPlatform::kResult_Running};

// One field of a made-up form: its name from the list, its type the one the
// reader expects or another.
void AddInviteFuzzField(QebPlatform::DataFormImpl& form, const char* pszName, QebPlatform::ClassIdEnum eType,
                        uint8_t uHow) {
  if ((uHow & 3) == 0) return;  // left out
  form.AddField(pszName, (uHow & 3) == 1 ? eType : QebPlatform::kClassId_Sint32);
}

// An answer object: nothing, a page of the invitation's gamer form or of its
// lobby form, with its fields chosen by the bytes.
QebPlatform::Docket InviteFuzzPage(fuzzsupport::ByteReader& in, uint32_t uDepth) {
  const uint8_t uKind = in.Read<uint8_t>();
  if ((uKind & 3) == 0) return QebPlatform::Docket();
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = new QebPlatform::DataFormImpl(
      QebPlatform::FieldKey((uKind & 3) == 1 ? "InviteData" : "FinderInsertMatch"), "Fuzz");
  const uint8_t uFields = in.Read<uint8_t>();
  AddInviteFuzzField(*form, "GamerCode", QebPlatform::kClassId_Uint64, uFields);
  AddInviteFuzzField(*form, "ConfabCode", QebPlatform::kClassId_Uint64, uFields >> 2);
  AddInviteFuzzField(*form, "TargetMatchData", QebPlatform::kClassId_DataPage, uFields >> 4);
  AddInviteFuzzField(*form, "AppletMatchData", QebPlatform::kClassId_DataPage, uFields >> 6);
  const uint8_t uMore = in.Read<uint8_t>();
  AddInviteFuzzField(*form, "InvitedGamerCode", QebPlatform::kClassId_Uint64, uMore);
  AddInviteFuzzField(*form, "LobbyID", QebPlatform::kClassId_Uint64, uMore >> 2);
  QebPlatform::Docket page(new QebPlatform::DataPageImpl(form.Get()));
  // Codes near the portal's gamer, so that some invitations name it.
  page.SetUint64("GamerCode", (in.Read<uint8_t>() & 1) ? kInviteFuzzGamer : in.Read<uint64_t>());
  page.SetUint64("ConfabCode", in.Read<uint64_t>());
  page.SetUint64("InvitedGamerCode", in.Read<uint64_t>());
  page.SetUint64("LobbyID", in.Read<uint64_t>());
  page.SetSint32("GamerCode", static_cast<int32_t>(in.Read<uint8_t>()));
  if (uDepth < 2) {
    page.SetDocket("TargetMatchData", InviteFuzzPage(in, uDepth + 1));
    page.SetDocket("AppletMatchData", InviteFuzzPage(in, uDepth + 1));
  }
  return page;
}

std::vector<QebPlatform::Docket> InviteFuzzAnswers(fuzzsupport::ByteReader& in) {
  std::vector<QebPlatform::Docket> answers;
  const uint32_t uCount = in.Read<uint8_t>() % 4;
  for (uint32_t i = 0; i < uCount; ++i) answers.push_back(InviteFuzzPage(in, 0));
  return answers;
}

// A "Type" answer of an access check: left out, of the expected type or not.
std::vector<QebPlatform::Docket> AccessFuzzAnswers(fuzzsupport::ByteReader& in) {
  std::vector<QebPlatform::Docket> answers;
  const uint32_t uCount = in.Read<uint8_t>() % 3;
  for (uint32_t i = 0; i < uCount; ++i) {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
        new QebPlatform::DataFormImpl(QebPlatform::FieldKey("PortalOnlineMultiAccessAck"), "Fuzz");
    AddInviteFuzzField(*form, "Type", QebPlatform::kClassId_Uint32, in.Read<uint8_t>());
    QebPlatform::Docket page(new QebPlatform::DataPageImpl(form.Get()));
    page.SetUint32("Type", static_cast<uint32_t>(in.Read<uint64_t>()));
    page.SetSint32("Type", static_cast<int32_t>(in.Read<uint64_t>()));
    answers.push_back((in.Read<uint8_t>() & 7) == 0 ? QebPlatform::Docket() : page);
  }
  return answers;
}

bool InviteFuzzKnownError(int32_t iError) {
  return iError == 0 || iError == NetSetup::kError_Cancelled || iError == NetSetup::kResult_NetworkError ||
         iError == NetSetup::kResult_OnlineRefused || iError == NetSetup::kResult_AccessRestricted ||
         iError == NetSetup::kError_JoinFailed || iError == NetSetup::kError_ConfabFailed ||
         iError == NetSetup::kError_SessionLost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  static const bool s_bStarted = [] {
    GameApp::SetLogSink([](int32_t, const char*, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    QebScript::Datum::InitSystem();
    return true;
  }();
  (void)s_bStarted;
  fuzzsupport::ByteReader in{pData, uSize};
  // The stack first: the lobby service is made on its matron's forms.
  auto pStack = std::make_unique<recording_platform::Stack>();
  if (!pStack->NewPage("InviteCheck").IsValid()) __builtin_trap();  // the game's forms were not found
  NetSetup* pNet = NetSetup::Create();
  if (pNet == nullptr) return 0;
  UserMan::Clear();
  const PeepIndex uPeep = UserMan::AddPeepForSibling(
      Sibling(QebPlatform::Gamer::CreateLocal(kInviteFuzzGamer, XtsString("Ada")), 0));
  UserMan::SetPrimaryPeep(uPeep);
  float fNow = 1.0f;
  const auto RunToIdle = [&] {
    for (int i = 0; i < 200 && pNet->IsBusy(); ++i) {
      pNet->Update(fNow += 0.5f);
      pStack->Update();
    }
    if (pNet->IsBusy() || !InviteFuzzKnownError(pNet->GetErrorCode())) __builtin_trap();
  };

  // The invitation check's answer, then its steps; the front end confirms
  // and allows each step that waits for it.
  Platform::SetInviteNeedsConfirm((in.Read<uint8_t>() & 1) != 0);
  Platform::SendInviteCheck();
  const QebPlatform::Result eInvite = kInviteFuzzResults[in.Read<uint8_t>() % 4];
  pStack->Answer("InviteCheck", eInvite, InviteFuzzAnswers(in));
  for (int i = 0; i < 200; ++i) {
    Platform::Pump(false);
    pNet->Update(fNow += 0.5f);
    pStack->Update();
    if (Platform::IsInviteAwaitingUser()) Platform::ConfirmInvite();
    if (Platform::GetInviteState() == Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS)
      Platform::ProceedWithInvite();
    if (!Platform::IsInviteActive() && !pNet->IsBusy()) break;
  }
  if (Platform::IsInviteActive()) {
    if (eInvite == QebPlatform::kResult_Success) __builtin_trap();  // the steps never came to an end
    Platform::CancelInvite();
    Platform::Pump(false);
  }
  RunToIdle();

  // The access checks' answers.
  for (int iCheck = 0; iCheck < 2; ++iCheck) {
    const bool bOnline = (in.Read<uint8_t>() & 1) != 0;
    const bool bLeaderboards = (in.Read<uint8_t>() & 1) != 0;
    if (!(bOnline ? pNet->RequestState34() : pNet->RequestState32(bLeaderboards))) __builtin_trap();
    pNet->Update(fNow += 0.5f);
    const char* pszPage =
        bOnline ? "PortalOnlineAccessReq"
                : (bLeaderboards ? "PortalLeaderboardsAccessReq" : "PortalOnlineMultiAccessReq");
    pStack->Answer(pszPage, kInviteFuzzResults[in.Read<uint8_t>() % 4], AccessFuzzAnswers(in));
    RunToIdle();
    if (pNet->GetPortalAccessType() < 0 || pNet->GetPortalAccessType() > 3) __builtin_trap();
  }

  UserMan::Clear();
  NetSetup::Destroy();
  pStack.reset();
  return 0;
}
