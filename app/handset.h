// The `handset` program as a function: app/main.cpp calls it, and so do test-only programs
// that run the whole handset with stand-ins of their own linked in (tests' gprs_stack).
#pragma once

// Takes `handset`'s command line; answers its exit status.
int handset_main(int argc, char** argv);
