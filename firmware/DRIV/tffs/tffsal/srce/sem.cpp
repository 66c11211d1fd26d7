// Named semaphores of the file system, mapped onto kernel semaphores.
#include <cstring>

#include "din3def.h"
#include "rtkgener.h"
#include "tffsal.h"

extern const t_tffsal_SemName a_ListOfSems[TFFSAL_NB_SEM_NAMES] = {
    {"FSYS_SEM", 8},  {"FLASH_SEM", 9}, {"FFS_0000", 11}, {"FFS_0001", 12}, {"FFS_0002", 13}, {"FFS_0003", 14},
    {"FFS_0004", 15}, {"FFS_0005", 16}, {"FFS_0006", 17}, {"FFS_0007", 18}, {"", 255},
};

SEM semCreate(const char* pp_Name, int vp_Count, int vp_Mode) {
  if (vp_Count < 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, TFFSAL_ERR_SEM_COUNT);
    return 255;
  }
  if (vp_Mode != 0) {
    din3_0GeneralDefense(DIN_BLOCKING_ERROR, TFFSAL_ERR_SEM_MODE);
    return 255;
  }
  for (unsigned i = 0; pp_Name && i < TFFSAL_NB_SEM_NAMES && a_ListOfSems[i].v_Sem != 255; ++i) {
    if (std::strcmp(a_ListOfSems[i].name, pp_Name) == 0) {
      RtkInitSem(a_ListOfSems[i].v_Sem, static_cast<u8>(vp_Count & 0xFF), 1);
      return a_ListOfSems[i].v_Sem;
    }
  }
  din3_0GeneralDefense(DIN_BLOCKING_ERROR, TFFSAL_ERR_SEM_NAME);
  return 255;
}

int semPend(SEM vp_Sem, int) {
  RtkSemConsume(vp_Sem);
  return 0;
}

void semPost(SEM vp_Sem) { RtkSemProduce(vp_Sem); }

void semDelete(SEM*) {}
