/*
 * Lets a second start of a program question the copy already running, over a Unix stream socket
 * whose path both sides derive from the same name. The serving side never blocks: Qt's event loop
 * wakes it for new connections, for bytes from a client and for a client's timeout, and every
 * client's stay ends in Drop. The asking side blocks its caller instead, polling against a single
 * deadline. An answer has no length or end mark, so the server's closing of the connection is what
 * completes it.
 */
#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kelvara::platform {
namespace {

// A request is one short line; more from a client is not one of ours.
constexpr std::size_t kMaxRequest = 16;
// A client that says nothing is let go after this.
constexpr int kClientPatienceMs = 2000;

// The newline ends a request; both lines, 9 and 6 bytes, stay below kMaxRequest.
constexpr char kDescribeLine[] = "describe\n";
constexpr char kFrontLine[] = "front\n";

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating null that the memset supplied: with the 108 bytes of
    // Linux, the longest path is 107.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

std::string SocketPath(const std::string& name) {
    return RuntimeFile(name, ".socket");
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Computed anew each round, so a signal that interrupts poll does not lengthen the wait.
        // Less than a millisecond left truncates to 0 and counts as expired; a negative timeout
        // would make poll wait forever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        // Errors and hang-ups count as ready too: true promises that something happened, not that
        // the next call succeeds.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

}  // namespace

std::string RuntimeFile(const std::string& name, const std::string& suffix) {
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty()) directory = QDir::tempPath();
    return (directory + QLatin1Char('/') + QString::fromStdString(name + suffix)).toStdString();
}

// The signal handlers keep references to a Client, so it lives on the heap, where its address
// survives moves between the vectors.
struct InstanceServer::Client {
    int fd = -1;
    std::string request;
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer patience;
};

std::unique_ptr<InstanceServer> InstanceServer::Listen(const std::string& name,
                                                       std::string description,
                                                       std::function<void()> onFront) {
    const std::string path = SocketPath(name);
    sockaddr_un address;
    if (!SocketAddress(path, address)) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    // Whoever holds the lock owns the name: a socket left by a copy that was killed goes.
    ::unlink(path.c_str());
    // Only the user reaches it (the runtime directory is the user's alone as well).
    const mode_t previous = ::umask(0077);
    // bind creates the socket file, with the mask giving it mode 0700. The mask belongs to the
    // whole process, hence its return straight afterwards.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceServer>(
        new InstanceServer(fd, path, std::move(description), std::move(onFront)));
}

InstanceServer::InstanceServer(int fd, std::string path, std::string description,
                               std::function<void()> onFront)
    : m_fd(fd),
      m_path(std::move(path)),
      m_description(std::move(description)),
      m_onFront(std::move(onFront)),
      m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { Accept(); });
}

InstanceServer::~InstanceServer() {
    // Dropped clients are not in this list, and Drop has already closed their descriptors.
    for (const auto& client : m_clients) ::close(client->fd);
    m_clients.clear();
    m_dropped.clear();
    m_notifier.reset();
    ::close(m_fd);
    ::unlink(m_path.c_str());
}

void InstanceServer::Accept() {
    // The caller is the listening socket's notifier, not a client's, so dropped clients can be
    // freed here.
    m_dropped.clear();
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // The socket does not block, so an empty queue ends the loop here, after all waiting
        // connections were taken in one go.
        if (fd < 0) return;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        Client& added = *client;
        client->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(client->notifier.get(), &QSocketNotifier::activated,
                         client->notifier.get(), [this, &added] { Serve(added); });
        client->patience.setSingleShot(true);
        QObject::connect(&client->patience, &QTimer::timeout, &client->patience,
                         [this, &added] { Drop(added); });
        // Never restarted: a client sending single bytes at 0.5 and 1.5 seconds is still dropped
        // at 2.
        client->patience.start(kClientPatienceMs);
        m_clients.push_back(std::move(client));
    }
}

void InstanceServer::Serve(Client& client) {
    char buffer[kMaxRequest];
    const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) {
        Drop(client);
        return;
    }
    // A line may arrive in pieces: "fro" and then "nt\n" add up to a request.
    client.request.append(buffer, static_cast<std::size_t>(got));
    if (client.request.find('\n') == std::string::npos) {
        if (client.request.size() >= kMaxRequest) Drop(client);
        return;
    }
    // The whole text must match, so "front\n" with a further byte behind it gets no answer, only
    // the close. onFront returns before the answer is sent.
    if (client.request == kFrontLine && m_onFront) m_onFront();
    if (client.request == kDescribeLine || client.request == kFrontLine) {
        // A description is far smaller than a socket's buffer: it goes in one write.
        ::send(client.fd, m_description.data(), m_description.size(), MSG_NOSIGNAL);
    }
    Drop(client);
}

void InstanceServer::Drop(Client& client) {
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                    [&client](const auto& held) { return held.get() == &client; });
    // A client already dropped is no longer held, so its descriptor is not closed twice.
    if (found == m_clients.end()) return;
    // Silenced before the close, as the system may give the same descriptor number to a later
    // connection.
    client.notifier->setEnabled(false);
    client.patience.stop();
    ::close(client.fd);
    client.fd = -1;
    // Called from the client's own notifier or timer, which must outlive the call: it goes
    // at the next connection, or with the server.
    m_dropped.push_back(std::move(*found));
    m_clients.erase(found);
}

std::optional<std::string> AskRunningCopy(const std::string& name, InstanceRequest request,
                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    sockaddr_un address;
    if (!SocketAddress(SocketPath(name), address)) return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
    // Set only once the server has closed the connection: a partial answer is discarded on timeout
    // or error, while an empty description still counts as an answer.
    std::optional<std::string> answer;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        (errno == EAGAIN && WaitFor(fd, POLLOUT, deadline));
    const std::string_view line =
        request == InstanceRequest::BringToFront ? kFrontLine : kDescribeLine;
    if (connected &&
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        std::string received;
        char buffer[4096];
        while (WaitFor(fd, POLLIN, deadline)) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            // Goes back through WaitFor, so the deadline holds here too.
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got < 0) break;
            if (got == 0) {
                // The whole answer: the server closes after it.
                answer = std::move(received);
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return answer;
}

// Only reads the lock file and never takes the lock; whether the process still runs is not
// checked.
std::optional<long long> LockHolder(const std::string& name) {
    QLockFile lock(QString::fromStdString(RuntimeFile(name, ".lock")));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace kelvara::platform
