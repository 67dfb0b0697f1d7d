/*
 * A forked child gives up root and its exit status carries the answer of access(2) back, so the
 * calling test keeps its own identity. FilesForNobody builds on this: its constructor places each
 * file and at once asks NobodyCannotReach about the placed path, stopping at the first problem it
 * records.
 */
#include "support/as_nobody.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace kelvara::test_support {
namespace fs = std::filesystem;
namespace {

// Links the file as `into`, or copies it there where a link cannot be made (another file
// system). Empty when it is there, else the reason.
std::optional<std::string> Place(const fs::path& file, const fs::path& into) {
    std::error_code error;
    // A hard link shares the file's inode, so owner and mode come with it; the copy below has to
    // set the mode itself.
    fs::create_hard_link(file, into, error);
    if (!error) return std::nullopt;
    fs::copy_file(file, into, fs::copy_options::overwrite_existing, error);
    if (error) return file.string() + " cannot be copied for nobody: " + error.message();
    fs::permissions(into, fs::status(file).permissions(), error);
    if (error) return into.string() + ": " + error.message();
    return std::nullopt;
}

}  // namespace

void BecomeNobody() {
    // The user id goes last of the three: once it is nobody's, the system would refuse to change
    // the groups.
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0 ||
        chdir("/") != 0) {
        _exit(126);
    }
}

bool NobodyMay(const fs::path& path, int mode) {
    const pid_t child = fork();
    if (child == 0) {
        BecomeNobody();
        // access(2) judges by the real user id, which setuid called by root changes too. _exit
        // leaves the parent's exit handlers and buffered output alone.
        _exit(access(path.c_str(), mode) == 0 ? 0 : 1);
    }
    if (child < 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that ended with 126, or by a signal, counts as a no.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> NobodyCannotReach(const fs::path& path) {
    if (geteuid() != 0 || NobodyMay(path, F_OK)) return std::nullopt;
    return "nobody may not reach " + path.string() +
           ": a folder on the way is closed to others (a checkout or TMPDIR inside root's home?)";
}

FilesForNobody::FilesForNobody(fs::path folder, const std::vector<fs::path>& files)
    : m_folder(std::move(folder)) {
    std::error_code error;
    fs::create_directories(m_folder, error);
    // Set explicitly, as the umask may have narrowed the mode the folder was made with.
    fs::permissions(m_folder, fs::perms(0755), error);
    if (error) {
        m_problem = m_folder.string() + ": " + error.message();
        return;
    }
    std::vector<fs::path> all = files;
    // The leak check's suppressions, where the sanitizers' build names them.
    const char* options = std::getenv("LSAN_OPTIONS");
    const std::string lsan = options != nullptr ? options : "";
    const std::string key = "suppressions=";
    std::size_t at = lsan.find(key);
    if (at != std::string::npos && (at == 0 || lsan[at - 1] == ':')) {
        at += key.size();
        const std::size_t end = lsan.find(':', at);
        const fs::path suppressions = lsan.substr(at, end == std::string::npos ? end : end - at);
        all.push_back(suppressions);
        // For "suppressions=/a/l.txt:x=1", at is 13 and end 21: the first 13 characters and the
        // tail ":x=1" stay, and only the path between them changes.
        m_environment.push_back("LSAN_OPTIONS=" + lsan.substr(0, at) +
                                (m_folder / suppressions.filename()).string() +
                                (end == std::string::npos ? "" : lsan.substr(end)));
    }
    for (const fs::path& file : all) {
        if ((m_problem = Place(file, m_folder / file.filename()))) return;
        if ((m_problem = NobodyCannotReach(m_folder / file.filename()))) return;
    }
}

}  // namespace kelvara::test_support
