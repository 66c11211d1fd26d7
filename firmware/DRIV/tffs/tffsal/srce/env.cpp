// Task identity and the per-task environment of the file system.
#include "rtkgener.h"
#include "tffsal.h"

t_tffsal_taskenv tffsenv[TFFSAL_NB_TASKENV];

unsigned char getTaskId() { return RtkCurrentTask(); }

void FsGetId(u16* pp_Uid, u16* pp_Gid) {
  if (pp_Uid) *pp_Uid = 1;
  if (pp_Gid) *pp_Gid = 1;
}

void FsSaveCWD(unsigned vp_Word1, unsigned vp_Word2) {
  t_tffsal_taskenv& e = tffsenv[getTaskId()];
  e.cwd[0] = vp_Word1;
  e.cwd[1] = vp_Word2;
}

void FsReadCWD(unsigned* pp_Word1, unsigned* pp_Word2) {
  const t_tffsal_taskenv& e = tffsenv[getTaskId()];
  if (pp_Word1) *pp_Word1 = e.cwd[0];
  if (pp_Word2) *pp_Word2 = e.cwd[1];
}

// The file system asks before it stores a name: every name is accepted here;
// names from outside are checked where they enter (the file API by directory).
int InvalidNameFFS(const char*, int) { return 0; }
