// The game's one way to read a file whole and to replace one. Every read is of a plain
// file only (a named pipe, a device or a folder is refused without being read, so nothing
// can block the game or feed it without end) and is bounded; every write goes to a
// temporary file beside the target and is renamed over it, so the target is either the
// old file or the whole new one, and no temporary file outlives a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace hw {

// What is at path when it is something other than a plain file, in words for a message
// ("a folder", "a named pipe", "a device", "a socket"); empty for a plain file or nothing.
std::string NotAPlainFile(const std::filesystem::path& path);

// Whether two paths name one file: the same device and inode when both exist, else the
// same place once made absolute ("a/../b" and "b" are one).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Reads all of a file into out: false, with error saying why ("cannot read it (...)", "is
// a named pipe, not a plain file", "the file is larger than ..."), when it is not a plain file or
// holds more than maxBytes. Reads go through SDL's streams, so a host whose files sit inside
// a package serves them the same way.
bool ReadWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes, std::string& out,
                   std::string& error);

// Why a file cannot be written at path, or empty: path must be a plain file or nothing yet,
// and its folder must exist and take a new file (tried by making one there and removing
// it, which is what the write will do). The message starts with what is wrong ("is a
// folder; ...", ": the folder \"x\" does not exist"), to follow the path.
std::string CannotWrite(const std::filesystem::path& path);

// Writes bytes as the whole of path, through a temporary file in the same folder renamed
// over it; false, with error, when anything failed, in which case path is as it was and
// the temporary file is gone.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error);

// A size for a message: "64 MiB", "4 KiB", "100 bytes".
std::string SizeText(std::uint64_t bytes);

}  // namespace hw
