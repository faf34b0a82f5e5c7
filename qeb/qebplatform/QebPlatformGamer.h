// The online-platform layer's gamer handles and portal, as far as the game
// set-up needs them: the handle of a platform gamer (its 64-bit gamer code
// and ban mask) and the portal that lists the gamers the platform knows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qeb/qebplatform/QebPlatformObject.h"

namespace QebPlatform {

class GamerImpl;

class Gamer : public TypedHandle<GamerImpl, kClassId_Gamer> {
 public:
  using TypedHandle::operator=;
  Gamer() = default;  // an empty handle
  // A handle of a new gamer with this code (code 0 gives an empty handle).
  explicit Gamer(uint64_t uCode, uint32_t uBanMask = 0);

  // True when the gamer's ban mask has the bit of this ban type.
  bool HasBan(uint32_t uBanType) const;
  uint64_t GetCode() const;
  // Both set and of equal gamer codes.
  bool operator==(const Gamer& other) const;
  bool operator!=(const Gamer& other) const { return !(*this == other); }
};

// The platform's portal: the gamers it knows (the signed-in players).
class Portal {
 public:
  Portal() = default;
  void GetGamers(std::vector<Gamer>& out) const;
  void AddGamer(const Gamer& gamer);
  void Clear();

 private:
  std::shared_ptr<std::vector<Gamer>> m_pGamers = std::make_shared<std::vector<Gamer>>();
};

}  // namespace QebPlatform
