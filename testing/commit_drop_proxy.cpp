/*
 * Accepts connections on a loopback port, opens a matching one to the real server for each, and
 * copies bytes with two threads per pair. The thread that reads from the desk spots the COMMIT and
 * marks the pair; the thread that reads from the server sees the mark, discards what it received
 * and cuts both sockets. A finished pair keeps its threads and descriptors until the destructor
 * joins and closes them.
 */
#include "testing/commit_drop_proxy.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

struct CommitDropProxy::Link {
    int desk = -1;
    int server = -1;
    // set before the COMMIT is passed on: whatever the server sends next is
    // its answer
    std::atomic<bool> commitSent{false};
    std::thread up;
    std::thread down;
};

namespace {

// Tries the resolved addresses, IPv4 or IPv6, in turn and returns the first socket that connects,
// or -1 when the name does not resolve or no address accepts.
int connectTo(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray h = (host.isEmpty() ? QString("127.0.0.1") : host).toUtf8();
    if (::getaddrinfo(h.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd >= 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

// send may take just part of the data, so the rest goes out in further rounds. MSG_NOSIGNAL turns
// a closed peer into an error return instead of a SIGPIPE, which would end the test program.
bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

CommitDropProxy::CommitDropProxy(const DbConfig& server) : server_(server) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0)
        qFatal("relay: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads it back for config().
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
        qFatal("relay: cannot listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

CommitDropProxy::~CommitDropProxy() {
    // Set before the shutdown, because acceptLoop returns on a failed accept only if it sees this
    // flag.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    acceptor_.join();
    // Locked after the join: acceptLoop takes the same mutex to add a link, so joining while
    // holding it could deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : links_) {
        ::shutdown(l->desk, SHUT_RDWR);
        ::shutdown(l->server, SHUT_RDWR);
    }
    // The shutdowns above end a blocked recv. The descriptors are closed after the joins, so that
    // no pump works on a number the system has given out again.
    for (auto& l : links_) {
        l->up.join();
        l->down.join();
        ::close(l->desk);
        ::close(l->server);
    }
}

DbConfig CommitDropProxy::config() const {
    DbConfig c = server_;
    c.host = "127.0.0.1";
    c.port = port_;
    QStringList options = c.options.split(';', Qt::SkipEmptyParts);
    options << "sslmode=disable" << "gssencmode=disable";
    c.options = options.join(';');
    return c;
}

void CommitDropProxy::acceptLoop() {
    for (;;) {
        const int desk = ::accept(listenFd_, nullptr, nullptr);
        if (desk < 0) {
            if (stopping_)
                return;
            continue;
        }
        const int server = connectTo(server_.host, server_.port);
        if (server < 0) {
            ::close(desk);
            continue;
        }
        int one = 1;
        ::setsockopt(desk, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(mutex_);
        auto link = std::make_unique<Link>();
        link->desk = desk;
        link->server = server;
        // The threads keep a plain pointer. It stays valid when links_ grows, since the vector
        // moves the unique_ptr and not the Link.
        Link* l = link.get();
        l->up = std::thread([this, l] { pump(l, true); });
        l->down = std::thread([this, l] { pump(l, false); });
        links_.push_back(std::move(link));
    }
}

void CommitDropProxy::pump(Link* link, bool toServer) {
    const int from = toServer ? link->desk : link->server;
    const int to = toServer ? link->server : link->desk;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        if (toServer) {
            // The desk's driver sends the COMMIT as a simple query of its own.
            if (armed_ && ::memmem(buffer, size_t(n), "COMMIT", 6)) {
                armed_ = false;
                link->commitSent = true;
            }
        } else if (link->commitSent) {
            // The server has committed and answers: the desk never hears it.
            ++dropped_;
            // Leaving the loop shuts down both sockets, which also ends the recv of the pair's
            // other pump.
            break;
        }
        if (!sendAll(to, buffer, n))
            break;
    }
    ::shutdown(link->desk, SHUT_RDWR);
    ::shutdown(link->server, SHUT_RDWR);
}
