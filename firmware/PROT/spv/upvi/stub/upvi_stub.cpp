// Stand-in for the supervisor utility library until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "upvi.h"

#include "plh.h"
#include "rtkconf.h"

void upv5_11InitUCSHashTable() {}
// The one call of the utility library that layer 1 makes, complete: the
// library's other functions wait for it.
void upv0_22FreeBuffer(void** pp_Pointer) {
  if (pp_Pointer == nullptr || *pp_Pointer == nullptr) return;
  RtkReleaseMemory(*pp_Pointer);
  *pp_Pointer = nullptr;
}
// upv1_13TestAllAccessFiles is built with the SIM access process (sapi), which
// reads the card's service table and access conditions.
