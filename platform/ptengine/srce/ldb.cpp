// The stand-in's language databases, compiled from data/*.txt by tools/wordlist.
#include "t9eng.h"

#include "t9_ldb.inc"
