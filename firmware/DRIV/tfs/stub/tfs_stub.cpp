// Stand-in for the file storage access and volume interface until the module is built: its processes
// record what they receive, its functions do nothing and its values are neutral.
#include "tfs.h"

#include "plh.h"
#include "rtkconf.h"

// Own-loop task: waits on its mailbox and ignores what it receives.
void Fs10_00FileServer() { plh_ReceiveForever(24, PROCESS_FSS); }
PLH_PLAIN(fVmi05_02FssFvmInterfaceProcess)
