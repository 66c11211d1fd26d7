// The `handset` executable: everything it does is handset_main's (handset.cpp).
#include "handset.h"

int main(int argc, char** argv) { return handset_main(argc, argv); }
