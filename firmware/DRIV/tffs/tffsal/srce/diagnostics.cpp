// Diagnostic output of the file system: not traced in this handset.
#include "tffsal.h"

void diagnostics(const char*, ...) {}
