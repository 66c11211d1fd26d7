// A call record of the data service manager opened without its process, for the tests of its
// data path and of its data users (the serial medium switch, the IP stack's circuit-switched
// link): the buffers, status lines and filters exist as at a real open. Needs a running kernel
// (the record comes from its pools); the record is freed when the object goes.
#pragma once

#include <gtest/gtest.h>

#include "../../../firmware/DATA/dsm/srce/dsmpriv.h"

namespace dsm_call {

// Transparent data (UDI): 8 data bits, 1 stop bit, no parity, mobile-originated.
inline t_dsm_Service Transparent(u8 rate = DSM_UR_9600_BPS) {
  return {
      rate,   DSM_CE_TRANSPARENT, DSM_ITC_UDI_DATA, DSM_RCR_FR, DSM_ONE_STOP_BIT, DSM_EIGHT_DATA_BITS, DSM_NO_PARITY,
      DSM_MOC};
}

class Call {
 public:
  explicit Call(const t_dsm_Service& s) { ok_ = dsm0_10NewRecord(&s); }
  ~Call() { dsm0_11FreeRecord(); }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  bool ok() const { return ok_; }
  t_dsm& record() const { return *p_dsm; }

 private:
  bool ok_ = false;
};

}  // namespace dsm_call
