// The single-instance lock's companion: a local socket beside the lock, in the XDG runtime
// directory, through which a second start of the program asks the running copy what it shows
// and has it bring its windows to the front. Knows nothing of what the copies show: the running
// copy's description is bytes its caller gives.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace kelvara::platform {

// The path of the named file in the XDG runtime directory (the temporary folder without one).
std::string RuntimeFile(const std::string& name, const std::string& suffix);

enum class InstanceRequest { Describe, BringToFront };

// Served by the copy that holds the lock, in its message loop: every request is answered with
// the description; a request to come to the front first runs onFront.
class InstanceServer {
  public:
    // Null when the socket cannot be made (a runtime directory too deep for a socket's path,
    // say): second starts then learn nothing but that the lock is held.
    static std::unique_ptr<InstanceServer> Listen(const std::string& name, std::string description,
                                                  std::function<void()> onFront);
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

  private:
    struct Client;
    InstanceServer(int fd, std::string path, std::string description,
                   std::function<void()> onFront);
    void Accept();
    void Serve(Client& client);
    void Drop(Client& client);

    int m_fd;
    std::string m_path;
    std::string m_description;
    std::function<void()> m_onFront;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<std::unique_ptr<Client>> m_dropped;
};

// Asks the copy that serves the name; its description, or nothing when none answered within
// the time (no copy serves it, or one that does not answer).
std::optional<std::string> AskRunningCopy(const std::string& name, InstanceRequest request,
                                          std::chrono::milliseconds timeout);

// The process that holds the named lock, when the lock file says.
std::optional<long long> LockHolder(const std::string& name);

}  // namespace kelvara::platform
