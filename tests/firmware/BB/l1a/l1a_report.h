// Records the reports reaching the system error handler during a layer-1 test:
// blocking ones continue (through the error probe) so that the test can look
// at them; non-blocking ones are listed with their code.
#pragma once

#include <cstdint>
#include <vector>

#include "din3def.h"
#include "error_probe.h"

class L1Reports {
 public:
  L1Reports() : previous_(p_din3_ReportHook) {
    Codes().clear();
    p_din3_ReportHook = [](u8 vp_Type, u32 vp_Code) {
      if (vp_Type != DIN_BLOCKING_ERROR) Codes().push_back(vp_Code);
    };
  }
  ~L1Reports() { p_din3_ReportHook = previous_; }
  L1Reports(const L1Reports&) = delete;
  L1Reports& operator=(const L1Reports&) = delete;
  // The non-blocking codes reported since construction (or the last Clear).
  const std::vector<std::uint32_t>& NonBlocking() const { return Codes(); }
  void Clear() { Codes().clear(); }
  ErrorProbe probe;  // blocking reports

 private:
  static std::vector<std::uint32_t>& Codes() {
    static std::vector<std::uint32_t> v;
    return v;
  }
  t_din3_ReportHook previous_;
};
