// Stand-in for the tcp/ip stack until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "ipstack.h"

#include "plh.h"
#include "rtkconf.h"

// Own-loop task: receives, records and releases.
void RtkTaskIPStack() { plh_ReceiveForever(13, PROCESS_PPP); }
