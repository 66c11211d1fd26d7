// The parameter store's factory services above the file system: FMM's handlers of
// the production line's IMEI program requests (hfd12fac.h of hfda: the messages) and
// the files a parameter reset removes.
#pragma once

#include "basictypes.h"

#include "rtkgener.h"

// Registers the factory services with the parameter store (hfd12_0SetFactoryServices).
// The start-up runs it in FMM's task, before FMM's state machine starts.
void hfd12_0InstallFactoryServices();

// FMM handlers (normal and test-tool states).
t_RtkState hfd12_1ModifySection_ImeiProgram(t_RtkObject* pp_Obj);
t_RtkState hfd12_3ReadSection_ImeiProgram(t_RtkObject* pp_Obj);
t_RtkState hfd12_4ResetSection_ImeiProgram(t_RtkObject* pp_Obj);
// The number of call records in use.
u8 hfd12_5DGetCalllogNb();

// Deletes every file (not the directories) of the phonebook record
// directories, with the file system's flash operations in the calling task
// (TAT_Mode 1) for the duration; returns 0, or the error of the first removal
// that failed (the removals stop there).
int hfd2_80DeleteSmpbFiles();
// The same; a failed removal is the blocking error HFD_ERR_SMPB_REMOVE.
void hfd2_800Delete_SmpbOnTffsAppVol();
// Total size of the phonebook record files, each rounded up to a multiple of
// 256 bytes; -1 when a file's status cannot be read.
s32 hfd2_900GetTotalSize_SmpbOnTffsAppVol();
// Removes the file system's version file: the volume is formatted at the next start.
void hfd2_81RemoveVersionFile();
