// A gamer picture comes from the platform's answer: its width and height
// (the first 8 bytes) and its pixels (the rest) are checked against each
// other before a picture is taken.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 8 || uSize > (1u << 22)) return 0;
  static QebPlatform::ImplPtr<QebPlatform::DataFormImpl> s_Form = [] {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
        new QebPlatform::DataFormImpl(QebPlatform::FieldKey("GamerAvatarAck"), "Fuzz");
    form->AddField("ImageData", QebPlatform::kClassId_Buffer);
    form->AddField("ImageWidth", QebPlatform::kClassId_Uint32);
    form->AddField("ImageHeight", QebPlatform::kClassId_Uint32);
    return form;
  }();
  QebPlatform::Docket page(new QebPlatform::DataPageImpl(s_Form.Get()));
  const uint32_t uWidth = pData[0] | pData[1] << 8 | pData[2] << 16 | static_cast<uint32_t>(pData[3]) << 24;
  const uint32_t uHeight = pData[4] | pData[5] << 8 | pData[6] << 16 | static_cast<uint32_t>(pData[7]) << 24;
  QebPlatform::DataBuffer bytes;
  bytes.SetCount(static_cast<uint32_t>(uSize - 8));
  for (uint32_t i = 0; i + 8 < uSize; ++i) bytes.GetMutable(i) = pData[8 + i];
  page.SetBuffer("ImageData", bytes);
  page.SetUint32("ImageWidth", uWidth);
  page.SetUint32("ImageHeight", uHeight);
  std::vector<uint8_t> pixels;
  uint32_t uReadWidth = 0;
  uint32_t uReadHeight = 0;
  // Taken or refused, the picture's bytes always agree with its size.
  NetSetup::ReadAvatarAnswer(page, pixels, uReadWidth, uReadHeight);
  if (pixels.size() != static_cast<size_t>(uReadWidth) * uReadHeight * 4u) __builtin_trap();
  return 0;
}
