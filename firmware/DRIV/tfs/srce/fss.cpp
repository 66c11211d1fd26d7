// File storage server of the NAND volume and its interface process. The NAND
// file system is present but not started in this build: the server waits on
// its mailbox and drops what arrives, the interface process does the same.
// handset --stubs: tfs: the NAND file server (FSS, 72) and its interface process (FVMI, 36) drop what they receive
#include "plh.h"
#include "rtkconf.h"
#include "tfs.h"

void Fs10_00FileServer() { plh_ReceiveForever(24, PROCESS_FSS); }
void fVmi05_02FssFvmInterfaceProcess(t_RtkObject* pp_Obj) { plh_ConsumePlain(pp_Obj); }
