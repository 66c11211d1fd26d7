// Stand-in for the supervisor utility library until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "upvi.h"

#include "plh.h"
#include "rtkconf.h"

void upv5_11InitUCSHashTable() {}
// Already what the library does: the block goes back to the kernel and the pointer is cleared.
void upv0_22FreeBuffer(void** pp_Pointer) {
  if (*pp_Pointer == nullptr) return;
  RtkReleaseMemory(*pp_Pointer);
  *pp_Pointer = nullptr;
}
