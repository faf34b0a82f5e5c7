// The game's registration functions that the callback and data-binding
// databases run at the UI start-up, and the set of them a database keeps.
#pragma once

#include <cstdint>
#include <vector>

using cVI2_Registrar = void (*)();

class cVI2_RegistrarSet {
 public:
  // Runs each function that is set, in order.
  bool Initialise(const std::vector<cVI2_Registrar>& registrars) {
    m_uRegistrars = 0;
    for (cVI2_Registrar pfn : registrars) {
      if (!pfn) continue;
      pfn();
      ++m_uRegistrars;
    }
    m_bInitialised = true;
    return true;
  }
  void Clear() {
    m_bInitialised = false;
    m_uRegistrars = 0;
  }
  bool IsInitialised() const { return m_bInitialised; }
  uint32_t GetRegistrarCount() const { return m_uRegistrars; }

 private:
  bool m_bInitialised = false;
  uint32_t m_uRegistrars = 0;
};
