// A relay between a desk and the PostgreSQL server that can lose the answer
// to one COMMIT, the way a dropped network does: the COMMIT reaches the
// server, the server commits and answers, and the relay then cuts the desk's
// connection instead of passing the answer on.  The desk cannot tell whether
// its work was stored.  Connections opened again go through the relay as
// before.  Loopback TCP, one thread per direction of each connection.
#pragma once

#include "core/db.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CommitDropProxy {
public:
    // Relays to the server of `server` (host and port).
    explicit CommitDropProxy(const DbConfig& server);
    ~CommitDropProxy();
    CommitDropProxy(const CommitDropProxy&) = delete;
    CommitDropProxy& operator=(const CommitDropProxy&) = delete;

    // The settings of `server` with the relay in place of the server
    // (plain text: the relay reads the COMMIT).
    DbConfig config() const;
    // The next COMMIT that a desk sends loses its answer.
    void dropNextCommitAnswer() { armed_ = true; }
    // How many answers to a COMMIT were lost so far.
    int droppedAnswers() const { return dropped_; }

private:
    struct Link;
    void acceptLoop();
    void pump(Link* link, bool toServer);

    DbConfig server_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> armed_{false};
    std::atomic<int> dropped_{0};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Link>> links_;
};
