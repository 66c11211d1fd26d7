// Files of the host that the board and `handset` read and write on behalf of
// the handset (SIM profile, network script, state directory, captures): every
// one is checked before it is used, so that a directory, a FIFO, a device or a
// file of any size never hangs a run or fills its memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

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
// symbolic link) through a temporary file beside the target, renamed over it,
// so that a failure at any step leaves the old contents; the target keeps its
// permission bits. False with `error` (without the path) when any step failed.
bool replace_host_file(const std::filesystem::path& path, const std::string& content, std::string* error);

}  // namespace board
