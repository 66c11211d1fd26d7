// The PC tool's media files as the AT parser's file commands ask for them and the user
// interface's image and melody module serves them: the requests, the records and their sizes,
// shared by the two sides.
#pragma once

#include "basictypes.h"

// The PC tool's media files, served by the image and melody module of the user interface
// (process 51). Each request is answered by its operation type + 1; records are their fields in
// order without gaps (numbers in host order, texts in fixed fields ended by a zero):
// - READ_FSIF answer: start index u16, total size u32, octets per packet u32, name length u16,
//   comment length u16, forbidden characters[10], coding, duplicate names allowed, lock level,
//   directories supported, directory separator, maximum depth (one octet each), directory name
//   length u16, directory comment length u16, directory forbidden characters[10], status u16.
// - READ_FSCD answer: path[67], status. EXEC_FSCD: path[67] / status.
// - EXEC_FSCI: path[20] / identify type, directory name[61], files u16, comment[10], size u16,
//   size limit u32, file limit u16, file types[53], longest name u16, transfers allowed, lock,
//   created[20], modified[20], accessed[20], status.
// - EXEC_FSDI: path[67] / five directories {name[61], comment[10], files u16, size u16, lock,
//   created[20]}, count, status.
// - EXEC_FSDL: path[67], first / count, last, five files {id u16, name[88], type u16,
//   comment[10], attribute, duplicates allowed, size u32, lock, created[20], modified[20],
//   accessed[20]}, status.
// - EXEC_FSFE: id u16, name[88] / status.
// - EXEC_FSFR: id, name / id, name, type u16, comment, attribute, duplicates allowed, size u32,
//   lock, created, modified, accessed, packet size u32, the contents' address (valid until the
//   module's next request), status.
// - EXEC_FSFW: id, name, type, comment, size u32, the contents' address (null in the first
//   request), CRC-32 u32, status u16, maximum size u32 / status: 601 ready to receive the
//   contents, 600 (or 14, 11) stored.
// - EXEC_FSSL: id, name, attribute, lock, password[15] / status.
// Status 600 is success; any other is the +CME ERROR number.
inline constexpr u16 APPI_IMGMEL_READ_FSIF_REQ = 0x7508, APPI_IMGMEL_READ_FSCD_REQ = 0x7510,
                     APPI_IMGMEL_EXEC_FSCD_REQ = 0x7518, APPI_IMGMEL_EXEC_FSCI_REQ = 0x7520,
                     APPI_IMGMEL_EXEC_FSDI_REQ = 0x7528, APPI_IMGMEL_EXEC_FSDL_REQ = 0x7530,
                     APPI_IMGMEL_EXEC_FSFE_REQ = 0x7538, APPI_IMGMEL_EXEC_FSFR_REQ = 0x7540,
                     APPI_IMGMEL_EXEC_FSFW_REQ = 0x7548, APPI_IMGMEL_EXEC_FSSL_REQ = 0x7550;
inline constexpr u16 ATP_FS_OK = 600, ATP_FS_READY = 601;
inline constexpr u16 ATP_FS_PATH_SIZE = 67, ATP_FS_FSCI_PATH_SIZE = 20, ATP_FS_NAME_SIZE = 88, ATP_FS_COMMENT_SIZE = 10,
                     ATP_FS_DATE_SIZE = 20, ATP_FS_PASSWORD_SIZE = 15, ATP_FS_DIR_NAME_SIZE = 61,
                     ATP_FS_TYPES_SIZE = 53, ATP_FS_FORBIDDEN_SIZE = 10;
inline constexpr u16 ATP_FS_NAME_MAX = 49;  // characters of a file name from the PC
inline constexpr u16 ATP_FS_PACKET = 512;   // octets of a file packet on the line
inline constexpr u8 ATP_FS_BATCH = 5;       // entries of a listing answer
inline constexpr u8 ATP_FS_POOL = 27;       // the dynamic pool of the transfer buffer
// Entry sizes of the listings (see above).
inline constexpr u16 ATP_FS_FSDI_ENTRY = ATP_FS_DIR_NAME_SIZE + ATP_FS_COMMENT_SIZE + 2 + 2 + 1 + ATP_FS_DATE_SIZE,
                     ATP_FS_FSDL_ENTRY =
                         2 + ATP_FS_NAME_SIZE + 2 + ATP_FS_COMMENT_SIZE + 1 + 1 + 4 + 1 + 3 * ATP_FS_DATE_SIZE;
