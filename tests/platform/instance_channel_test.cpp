// The socket beside the single-instance lock: the running copy answers what it shows and comes
// to the front on request; a second start that finds no one answering learns nothing, within
// its time, and a client that says nothing cannot hold the running copy up.
#include "platform/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "platform/application.h"
#include "platform_test_support.h"

namespace kelvara::platform {
namespace {

using namespace std::chrono_literals;

class InstanceChannelTest : public test_support::RuntimeDirectoryTest {
  protected:
    // Asks on a thread of its own while this one runs the message loop, as the running copy
    // does; the answer.
    static std::optional<std::string> Ask(InstanceRequest request,
                                          std::chrono::milliseconds timeout = 5000ms) {
        std::future<std::optional<std::string>> answer =
            std::async(std::launch::async,
                       [request, timeout] { return AskRunningCopy(kName, request, timeout); });
        while (answer.wait_for(1ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    std::string SocketFile() const { return RuntimeFile(kName, ".socket"); }

    // A socket of the name's path that another program holds: bound, and listening when asked,
    // but never answering. Its descriptor.
    int ForeignSocket(bool listening) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_GE(fd, 0);
        const sockaddr_un address = Address();
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (listening) {
            EXPECT_EQ(::listen(fd, 4), 0);
        }
        return fd;
    }
    // A client of the socket that says what it likes; its descriptor.
    int Client() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address();
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    static constexpr const char* kName = "kelvara-test";

  private:
    sockaddr_un Address() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = SocketFile();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        return address;
    }
};

TEST_F(InstanceChannelTest, TheRunningCopyAnswersWithItsDescription) {
    int fronts = 0;
    // Every byte comes back as it was given, a NUL among them.
    const std::string description("display :7\0/home/u/history.sqlite3", 35);
    const auto server = InstanceServer::Listen(kName, description, [&fronts] { ++fronts; });
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(RuntimeFile(kName, ".socket"),
              m_runtime.filePath("kelvara-test.socket").toStdString());
    EXPECT_EQ(Ask(InstanceRequest::Describe), description);
    EXPECT_EQ(fronts, 0) << "a question alone brings nothing to the front";
    EXPECT_EQ(Ask(InstanceRequest::BringToFront), description);
    EXPECT_EQ(fronts, 1);
    // And again: each connection is served and let go.
    EXPECT_EQ(Ask(InstanceRequest::BringToFront), description);
    EXPECT_EQ(fronts, 2);
}

TEST_F(InstanceChannelTest, WithNoRunningCopyNothingIsLearnedAtOnce) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Ask(InstanceRequest::Describe), std::nullopt);
    // A copy that ended took its socket with it.
    {
        const auto server = InstanceServer::Listen(kName, "gone", [] {});
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(SocketFile())));
    EXPECT_EQ(Ask(InstanceRequest::BringToFront), std::nullopt);
    EXPECT_LT(timer.elapsed(), 4000) << "neither waited for its time";
}

// A socket left behind by a copy that was killed: nobody listens, and the next copy to hold
// the lock serves in its place.
TEST_F(InstanceChannelTest, ASocketLeftByAKilledCopyAnswersNothingAndIsTakenOver) {
    ::close(ForeignSocket(false));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(SocketFile())));
    EXPECT_EQ(Ask(InstanceRequest::Describe, 2000ms), std::nullopt);

    const auto server = InstanceServer::Listen(kName, "here", [] {});
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Ask(InstanceRequest::Describe), "here");
}

// A copy that takes connections but never answers costs the asker no more than its time.
TEST_F(InstanceChannelTest, ACopyThatDoesNotAnswerIsGivenUpAfterTheTime) {
    const int fd = ForeignSocket(true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Ask(InstanceRequest::Describe, 300ms), std::nullopt);
    EXPECT_GE(timer.elapsed(), 250);
    ::close(fd);
}

// A client that connects and says nothing, or says too much, holds up no one after it.
TEST_F(InstanceChannelTest, AClientThatSaysNothingUsefulHoldsUpNoOne) {
    const auto server = InstanceServer::Listen(kName, "here", [] {});
    ASSERT_NE(server, nullptr);
    const int silent = Client();
    const int chatty = Client();
    const std::string noise(64, 'x');
    ASSERT_EQ(::send(chatty, noise.data(), noise.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(noise.size()));
    EXPECT_EQ(Ask(InstanceRequest::Describe), "here");
    // The chatty one was let go without an answer.
    char buffer[8];
    QElapsedTimer timer;
    timer.start();
    ssize_t got = -1;
    while (timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
        got = ::recv(chatty, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got >= 0) break;
    }
    EXPECT_EQ(got, 0);
    ::close(silent);
    ::close(chatty);
}

TEST_F(InstanceChannelTest, TheLockTellsWhichProcessHoldsIt) {
    EXPECT_EQ(LockHolder(kName), std::nullopt);
    const auto lock = SingleInstanceLock::Acquire(kName);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(LockHolder(kName), static_cast<long long>(::getpid()));
}

}  // namespace
}  // namespace kelvara::platform
