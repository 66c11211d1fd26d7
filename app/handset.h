// The `handset` program as a function: app/main.cpp calls it, and so do test programs that run
// the whole handset (the benchmarks of tests/system).
#pragma once

// Takes `handset`'s command line; answers its exit status.
int handset_main(int argc, char** argv);
