/*
 * Reads small text files and parses JSON so that file trouble ends as a status and a short reason
 * instead of an exception. readTextFile opens first and then inspects the open descriptor, so the
 * checks and the reading concern the same file. parseJsonText measures nesting before it hands the
 * text to the library. The two are separate steps, and a caller runs the second only after the
 * first gave Ok.
 */
#include "platform/engine/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/engine/Reflection.h"

namespace eng {

namespace {
// The wording has no subject, because callers put the file's name in front of it.
std::string reasonFor(int err) {
    switch (err) {
        case EISDIR:
            return "is a folder, not a file";
        case ENAMETOOLONG:
            return "its name is too long";
        default:
            return std::error_code(err, std::generic_category()).message();
    }
}

bool statOf(const std::filesystem::path& path, struct stat& st) {
    // stat follows symbolic links, so a link to a regular file counts as a regular file.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}
}  // namespace

FileRead readTextFile(const std::filesystem::path& path, std::string& text, std::string& error,
                      std::size_t maxBytes) {
    text.clear();
    if (path.empty()) return error = "no file name", FileRead::Failed;
    // O_NONBLOCK: a FIFO put in place of a file must not hang the start.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        // ENOTDIR arises when a parent in the path is a file, as in "a/b.json" where "a" is no
        // folder. Nothing can be at such a path, so it counts as missing.
        if (err == ENOENT || err == ENOTDIR) return error = "no such file", FileRead::Missing;
        return error = reasonFor(err), FileRead::Failed;
    }
    struct stat st {};
    FileRead result = FileRead::Ok;
    if (::fstat(fd, &st) != 0) {
        error = reasonFor(errno);
        result = FileRead::Failed;
    } else if (S_ISDIR(st.st_mode)) {
        error = reasonFor(EISDIR);
        result = FileRead::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        result = FileRead::Failed;
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        result = FileRead::Failed;
    } else {
        try {
            // The size is only a hint to avoid regrowth; the loop reads until the end of the file,
            // whatever length fstat gave.
            text.reserve(static_cast<std::size_t>(st.st_size));
            char buf[16384];
            for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                // A signal can interrupt a read before any data arrives; that is no error, so it
                // is tried again.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    error = reasonFor(errno);
                    result = FileRead::Failed;
                    break;
                }
                if (n == 0) break;
                if (text.size() + static_cast<std::size_t>(n) > maxBytes) {  // grew while we read
                    error = "is larger than " + std::to_string(maxBytes) + " bytes";
                    result = FileRead::Failed;
                    break;
                }
                text.append(buf, static_cast<std::size_t>(n));
            }
        } catch (const std::bad_alloc&) {
            error = "out of memory while reading it";
            result = FileRead::Failed;
        }
    }
    ::close(fd);
    // Part of a file is never handed out: `text` is the whole file on Ok and empty otherwise.
    if (result != FileRead::Ok) text.clear();
    return result;
}

bool isRegularFile(const std::filesystem::path& path) {
    struct stat st {};
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool isFolder(const std::filesystem::path& path) {
    struct stat st {};
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

std::string jsonErrorText(const std::exception& e) {
    std::string what = e.what();
    // The tag is cut only when it opens the text; the 2 covers the bracket and the space after it.
    if (what.rfind("[json.exception", 0) == 0)
        if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
    return what;
}

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
    // Tested before parsing, so overly deep text never reaches the library. With a limit of 64, 64
    // levels pass and 65 fail.
    if (jsonNestingDepth(text) > maxDepth) {
        error = "nested more than " + std::to_string(maxDepth) + " levels deep";
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = "not valid JSON: " + jsonErrorText(e);
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading it";
    }
    // Both handlers fall through to here, so `out` is null after any parse failure.
    out = nullptr;
    return false;
}

}  // namespace eng
