// Fuzz target: the network supervisor's SIM files (EF SPN, the CPHS operator names,
// EF OPL and PNN records, EF PLMNsel and FPLMN, the home-zone description file, EF
// IMSI's home PLMN, the home-zone page) through spn_sim_ef::parse.
#include <cstdint>

#include "error_probe.h"
#include "spn_sim_ef.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  spn_sim_ef::parse(data, size);
  return 0;
}
