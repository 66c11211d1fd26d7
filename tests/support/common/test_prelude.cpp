// The translation unit that builds the test programs' precompiled header
// (test_prelude.h); it has no code of its own.
#include "test_prelude.h"
