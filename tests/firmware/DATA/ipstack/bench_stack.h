// The IP stack for benchmarks: its task and a body task on the real kernel, the stack started
// over one driver whose port hands every sent datagram to `receive`.
#pragma once

#include "dmm.h"
#include "enip.h"
#include "ipstack.h"
#include "kernel_harness.h"

namespace bench_stack {

// In the body's task: the semaphores and data pools as the start-up sets them, the stack up and
// the driver (its module, port and description) registered for `local` with an MTU of 1500.
// False when any of it failed.
inline bool Start(TModule* pp_Module, TPort* pp_Port, TIPDriverInfo* pp_Info, TPortReceiveProc receive,
                  IPAddress local) {
  for (u8 id = OS_FIRST_MUTEX_SEM; id < OS_FIRST_MUTEX_SEM + OS_NB_MUTEX; ++id) RtkInitSem(id, 1, 1);
  dmm0_0Init();
  dmm0_1AssociatePool(ENIP_POOL_GPRS, 30, 70);
  dmm0_1AssociatePool(ENIP_POOL_PPP, 55, 80);
  bool ok = enip_stack_init() == ENIP_OK;
  enip_module_init(pp_Module, "PEER", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  enip_module_change_state(pp_Module, ENIP_CLASS_UP);
  enip_port_init(pp_Port, pp_Module, receive);
  pp_Info->itsDriverPort = pp_Port;
  pp_Info->itsLocalIP = local;
  pp_Info->itsMTU = 1500;
  return enip_ip_register_driver(pp_Info) && ok;
}

// Boots the kernel with the stack's task and the body once; returns at the body's first
// kh::finish().
inline void Boot(void (*body)()) {
  static bool booted = false;
  if (booted) return;
  booted = true;
  kh::init({{13, 120, RtkTaskIPStack}, {14, 110, body}});
  kh::run(board::from_s(36000));
}

}  // namespace bench_stack
