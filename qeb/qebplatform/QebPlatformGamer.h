// The online-platform layer's gamer handles and portal, as far as the game
// set-up needs them: a reference-counted handle of a platform gamer (its
// 64-bit gamer code and ban mask) and the portal that lists the gamers the
// platform knows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace QebPlatform {

class Gamer {
 public:
  Gamer() = default;  // an empty handle
  // A handle of the gamer with this code (code 0 gives an empty handle).
  explicit Gamer(uint64_t uCode, uint32_t uBanMask = 0);

  bool IsValid() const { return m_pRecord != nullptr; }
  // True when the gamer's ban mask has the bit of this ban type.
  bool HasBan(uint32_t uBanType) const;
  uint64_t GetCode() const { return m_pRecord ? m_pRecord->uCode : 0; }
  // Both set and of equal gamer codes.
  bool operator==(const Gamer& other) const;
  bool operator!=(const Gamer& other) const { return !(*this == other); }

 private:
  struct Record {
    uint64_t uCode;
    uint32_t uBanMask;
  };
  std::shared_ptr<const Record> m_pRecord;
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
