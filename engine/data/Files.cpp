#include "engine/data/Files.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/base/Text.h"

namespace hw {

namespace fs = std::filesystem;

namespace {

std::string KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a plain file";
}

std::string Reason(int error) { return std::strerror(error); }

fs::path FolderOf(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

// A new, empty file in folder named after target, open for writing; -1 with errno set.
int MakeTemporary(const fs::path& folder, const fs::path& target, std::string& made) {
    // Built up in place: g++ 12 at -O3 takes "." + string for an overlapping copy.
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    std::string name = (folder / leaf).string();
    const int fd = mkstemp(name.data());
    if (fd >= 0) made = name;
    return fd;
}

}  // namespace

std::string NotAPlainFile(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return KindOf(st);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    const bool haveA = stat(a.c_str(), &sa) == 0, haveB = stat(b.c_str(), &sb) == 0;
    if (haveA && haveB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (haveA != haveB) return false;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b), eb);
    return !ea && !eb && ca == cb;
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ReadWholeFile(const fs::path& file, std::uint64_t maxBytes, std::string& out,
                   std::string& error) {
    // Looked at before it is opened: opening a named pipe with no writer would wait forever.
    // What is not on the file system at all may still be served by the platform's streams
    // (a file inside a package).
    struct stat st {};
    const int looked = stat(file.c_str(), &st) == 0 ? 0 : errno;
    if (looked == 0) {
        if (std::string kind = KindOf(st); !kind.empty()) {
            error = "is " + kind + ", not a plain file";
            return false;
        }
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            error = "the file is larger than " + SizeText(maxBytes);
            return false;
        }
    }
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) {
        error = "cannot read it (" + (looked ? Reason(looked) : std::string(SDL_GetError())) + ")";
        return false;
    }
    struct Closer {
        SDL_RWops* rw;
        ~Closer() { SDL_RWclose(rw); }
    } closer{rw};
    // And looked at again once open, in case it was swapped for something else meanwhile.
    if (rw->type == SDL_RWOPS_STDFILE) {
        struct stat opened {};
        if (fstat(fileno(rw->hidden.stdio.fp), &opened) == 0 && !KindOf(opened).empty()) {
            error = "is " + KindOf(opened) + ", not a plain file";
            return false;
        }
    }
    // The size the stream gives is a guess only (some system files say 0 and hold more): the
    // read itself stops one byte past the bound.
    out.clear();
    const Sint64 size = SDL_RWsize(rw);
    if (size > 0 && static_cast<std::uint64_t>(size) <= maxBytes)
        out.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t n = SDL_RWread(rw, buffer, 1, sizeof buffer);
        if (n == 0) break;
        if (out.size() + n > maxBytes) {
            out.clear();
            error = "the file is larger than " + SizeText(maxBytes);
            return false;
        }
        out.append(buffer, n);
    }
    return true;
}

std::string CannotWrite(const fs::path& path) {
    std::error_code ec;
    const fs::path folder = FolderOf(path);
    if (std::string kind = NotAPlainFile(path); !kind.empty()) {
        if (kind == "a folder") return " is a folder; give a file name in it";
        return " is " + kind + ", not a plain file; only a plain file is replaced";
    }
    if (!fs::exists(folder, ec)) return ": the folder " + Quoted(folder.string()) + " does not exist";
    if (!fs::is_directory(folder, ec)) return ": " + Quoted(folder.string()) + " is not a folder";
    // Only making a file shows that a file can be made: permissions say yes to root in a
    // folder that takes none, such as /proc.
    std::string made;
    const int fd = MakeTemporary(folder, path, made);
    if (fd < 0) {
        const int why = errno;
        return ": the folder " + Quoted(folder.string()) + " takes no new file (" + Reason(why) +
               ")";
    }
    close(fd);
    unlink(made.c_str());
    return {};
}

bool ReplaceFile(const fs::path& path, std::string_view bytes, std::string& error) {
    if (std::string kind = NotAPlainFile(path); !kind.empty()) {
        error = "is " + kind + ", not a plain file; only a plain file is replaced";
        return false;
    }
    std::string temp;
    const int fd = MakeTemporary(FolderOf(path), path, temp);
    if (fd < 0) {
        error = "cannot make a file beside it (" + Reason(errno) + ")";
        return false;
    }
    auto fail = [&](const std::string& what, int why) {
        error = what + " (" + Reason(why) + ")";
        unlink(temp.c_str());
        return false;
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int why = n < 0 ? errno : ENOSPC;
            close(fd);
            return fail("cannot write it", why);
        }
        at += static_cast<std::size_t>(n);
    }
    // On disk before it takes the old file's place, so that a crash leaves one or the other.
    if (fsync(fd) != 0) {
        const int why = errno;
        close(fd);
        return fail("cannot write it", why);
    }
    if (close(fd) != 0) return fail("cannot write it", errno);
    // mkstemp makes the file private; the file it replaces was readable as usual.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temp.c_str(), 0666 & ~mask);
    if (std::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot put it in place", errno);
    return true;
}

}  // namespace hw
