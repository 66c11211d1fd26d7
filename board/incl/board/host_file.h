// Files of the host that the board and `handset` read and write on behalf of
// the handset (SIM profile, network script, state directory, captures): every
// one is checked before it is used, so that a directory, a FIFO, a device or a
// file of any size never hangs a run or fills its memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace board {

// Text from outside (a profile's word, a client's line) as a message shows it:
// printable ASCII as it is, every other byte as \xNN, at most `max` bytes of
// it (then "...").
std::string printable(const std::string& text, std::size_t max = 64);

// Reads a regular file of at most `limit` bytes whole into `content`. A path
// that is missing, not a regular file (directory, FIFO, device, socket), not
// readable or longer than `limit` is refused: false, and `error` says why (one
// clause, without the path). A FIFO is opened without waiting for a writer.
bool read_host_file(const std::filesystem::path& path, std::size_t limit, std::string* content, std::string* error);

// Opens a file for writing ("wb" or "ab"): an existing one must be a regular
// file (a FIFO, device or directory is refused without waiting for a reader),
// a new one is created. nullptr with `error` (without the path) otherwise.
std::FILE* open_host_output(const std::filesystem::path& path, bool append, std::string* error);

// The file a path names once its symbolic links are followed (the path itself
// when it names no link or a dangling one cannot be resolved).
std::filesystem::path host_file_target(const std::filesystem::path& path);

// Whether replace_host_file() can replace this file: it is a regular file that
// may be read and written, in a directory where a file may be created (a
// read-only mount fails here). False with `error` (without the path).
bool check_replaceable(const std::filesystem::path& path, std::string* error);

// Replaces the contents of the file `path` names (its link target when it is a
// symbolic link) through a temporary file beside the target ("NAME.writing-XXXXXX"),
// renamed over it, so that a failure at any step leaves the old contents; the
// target keeps its permission bits. When this process holds the target's lock
// (lock_host_file), the temporary is locked before it is renamed and keeps the
// lock: the name never stands unlocked. False with `error` (without the path)
// when any step failed.
bool replace_host_file(const std::filesystem::path& path, const std::string& content, std::string* error);

// Whether a replace_host_file() of `content` can land now: the temporary it
// would write beside the target takes the whole content and is removed again
// (a full disk or an exhausted quota fails here); the target is not touched.
// False with `error` (without the path).
bool check_replacement_fits(const std::filesystem::path& path, const std::string& content, std::string* error);

// Removes the temporaries that replace_host_file() of this file left when its
// process was killed mid-write ("NAME.writing-" and six letters or digits, regular
// files beside the target; nothing else). Call it only while holding the
// file's lock, so that no running write-back loses its temporary. The number removed.
std::size_t remove_replacement_leftovers(const std::filesystem::path& path);

// An exclusive lock (flock) on a file or directory the handset keeps (its link
// target): a second process asking for it is refused, the first one never
// waits. Held until the process ends, and across the program's restart by
// exec when the descriptors are handed over (host_lock_descriptors,
// adopt_host_locks). Asking again for a file this process holds succeeds. False
// with `error` (without the path): "is in use by another process" when another
// one holds it.
bool lock_host_file(const std::filesystem::path& path, std::string* error);

// The descriptors holding this process's locks (each close-on-exec: a restart
// that keeps them clears that flag and hands their numbers on).
std::vector<int> host_lock_descriptors();

// The descriptors a restarted program inherited from its earlier life: a
// later lock_host_file() of the same file takes one over instead of asking
// again (its own earlier life would refuse it). Numbers that are no open
// descriptor are ignored; each taken one becomes close-on-exec again.
void adopt_host_locks(const std::vector<int>& descriptors);

}  // namespace board
