// Values of the layer-1 task that its cell management takes over: no main cell yet.
#include "basictypes.h"
#include "l1a.h"

u16 l1a_MainCellFnDiv42432() { return 0; }  // no main cell
