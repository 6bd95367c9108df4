#include "platform/board/board_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/os_thread.h"

namespace {

constexpr size_t kMaxLineBytes = 4096;
constexpr int kSocketThreadPriority = 251;  // the kernel's normal thread priority
constexpr uint32_t kStopWaitMs = 2000;
constexpr int kBacklog = 16;

struct Client {
    int fd = -1;
    std::string pending;      // the line so far
    bool discarding = false;  // the rest of a line already answered as too long
};

struct Server {
    std::string path;
    int listener = -1;
    int wake[2] = {-1, -1};  // a byte on wake[1] tells the thread to end
    OsThread* thread = nullptr;
};

std::mutex gServerLock;  // start and stop
Server* gServer = nullptr;

void CloseFd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

void CloseServer(Server* server) {
    CloseFd(&server->listener);
    CloseFd(&server->wake[0]);
    CloseFd(&server->wake[1]);
}

bool SendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t count = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

bool FinishLine(Client* client) {
    bool ok = true;
    if (!client->discarding) {
        if (!client->pending.empty() && client->pending.back() == '\r') client->pending.pop_back();
        ok = SendAll(client->fd, BoardRunCommand(client->pending) + "\n");
    }
    client->pending.clear();
    client->discarding = false;
    return ok;
}

// Returns false when the client is to be dropped (its answer could not be sent).
bool TakeBytes(Client* client, const char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (data[i] == '\n') {
            if (!FinishLine(client)) return false;
        } else if (client->discarding) {
            continue;
        } else if (client->pending.size() == kMaxLineBytes) {
            client->pending.clear();
            client->discarding = true;
            if (!SendAll(client->fd, "error line too long\n")) return false;
        } else {
            client->pending.push_back(data[i]);
        }
    }
    return true;
}

// Returns false when the client has gone (a line it left unfinished is lost
// with it).
bool ReadClient(Client* client) {
    char buffer[4096];
    ssize_t count = recv(client->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (count == 0) return false;
    return TakeBytes(client, buffer, static_cast<size_t>(count));
}

void AcceptClient(Server* server, std::vector<Client>* clients) {
    int fd = accept4(server->listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    // A client that stops reading its answers is dropped rather than
    // holding up the others.
    timeval timeout{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    Client client;
    client.fd = fd;
    clients->push_back(std::move(client));
}

std::vector<pollfd> PollSet(const Server* server, const std::vector<Client>& clients) {
    std::vector<pollfd> fds;
    fds.push_back({server->wake[0], POLLIN, 0});
    fds.push_back({server->listener, POLLIN, 0});
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    return fds;
}

void ServeReadyClients(const std::vector<pollfd>& fds, std::vector<Client>* clients) {
    std::vector<Client> kept;
    for (size_t i = 0; i < clients->size(); ++i) {
        Client& client = (*clients)[i];
        bool ready = fds[i + 2].revents != 0;
        if (ready && !ReadClient(&client)) {
            CloseFd(&client.fd);
            continue;
        }
        kept.push_back(std::move(client));
    }
    clients->swap(kept);
}

// One thread serves every client in turn: commands run one at a time, so
// that two clients never work the board at once.
uint32_t ServeProc(void* arg) {
    Server* server = static_cast<Server*>(arg);
    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> fds = PollSet(server, clients);
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents != 0) break;
        ServeReadyClients(fds, &clients);
        if (fds[1].revents & POLLIN) AcceptClient(server, &clients);
    }
    for (Client& client : clients) CloseFd(&client.fd);
    return 0;
}

bool Fail(Server* server, const char* what) {
    std::fprintf(stderr, "board: %s %s: %s\n", what, server->path.c_str(), std::strerror(errno));
    CloseServer(server);
    return false;
}

// The socket is bound under a neighbour name and takes its own name only
// once it listens: a script that connects the moment ROOT/board.sock
// appears is never refused.
bool Listen(Server* server) {
    sockaddr_un address{};
    const std::string bound = server->path + "~";
    if (bound.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "board: socket path too long: %s\n", server->path.c_str());
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
    unlink(server->path.c_str());
    unlink(bound.c_str());
    server->listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server->listener < 0) return Fail(server, "cannot make socket");
    if (bind(server->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Fail(server, "cannot bind");
    }
    if (listen(server->listener, kBacklog) != 0 || rename(bound.c_str(), server->path.c_str()) != 0) {
        unlink(bound.c_str());
        return Fail(server, "cannot listen at");
    }
    if (pipe2(server->wake, O_CLOEXEC) != 0) return Fail(server, "cannot make wake pipe for");
    return true;
}

bool StartThread(Server* server) {
    server->thread = OsCreateThread("BoardSocket", ServeProc, server, true);
    if (!server->thread) return false;
    OsSetThreadPriority(server->thread, kSocketThreadPriority);
    OsResumeThread(server->thread);
    return true;
}

}  // namespace

bool BoardStartControlSocket(const std::string& hostPath) {
    std::lock_guard<std::mutex> guard(gServerLock);
    if (gServer) return false;
    Server* server = new Server;
    server->path = hostPath;
    if (!Listen(server)) {
        delete server;
        return false;
    }
    if (!StartThread(server)) {
        CloseServer(server);
        unlink(hostPath.c_str());
        delete server;
        return false;
    }
    gServer = server;
    return true;
}

void BoardStopControlSocket() {
    std::lock_guard<std::mutex> guard(gServerLock);
    Server* server = gServer;
    if (!server) return;
    gServer = nullptr;
    char byte = 0;
    while (write(server->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    unlink(server->path.c_str());
    // A thread stuck in a command past the wait still uses the server: it is
    // left to the end of the process.
    if (!OsJoinThread(server->thread, kStopWaitMs, nullptr)) return;
    OsCloseThread(server->thread);
    CloseServer(server);
    delete server;
}
