// The gprs_stack program's stand-in of the GPRS context supervisor (gprs_standins.h): its
// process. The supervisor's NSAPI pool is the stub's own (spvgprsi_nsapi.cpp), compiled into
// this program.
#include "gprs_standins.h"

#include "plh.h"
#include "rtkconf.h"
#include "spvgprsi.h"

namespace {

// The placeholder's record (and the handset program's own stand-ins, which see every object a
// placeholder takes) first, then the program.
t_RtkState Take(t_RtkObject* pp_Obj) {
  const t_RtkState next = plh_Consume(pp_Obj);
  gprs_stack::Take(pp_Obj);
  return next;
}

}  // namespace

extern const t_OperationDescriptor a_spg_Init[] = {RTK_DEFAULT_ROW(Take, nullptr)};
void spg0_01InitInstance() {
  plh_CreateInstance(PROCESS_SPG);
  gprs_stack::Start();
}
