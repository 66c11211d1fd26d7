// The factory services' record: what the parameter store takes from the services
// above the file system (hfdfac), registered at the start.
#include "basictypes.h"
#include "hfd12fac.h"

namespace {
// With nothing registered: the request gets no answer, a reset prepares no file.
t_RtkState no_answer(t_RtkObject*) { return nullptr; }
void no_file() {}
const t_hfd_FactoryServices kNone = {no_answer, no_answer, no_answer, no_file, no_file};
const t_hfd_FactoryServices* p_hfd_FactoryServices = &kNone;
}  // namespace

void hfd12_0SetFactoryServices(const t_hfd_FactoryServices* pp_Services) {
  p_hfd_FactoryServices = pp_Services != nullptr ? pp_Services : &kNone;
}

const t_hfd_FactoryServices* hfd12_FactoryServices() { return p_hfd_FactoryServices; }
