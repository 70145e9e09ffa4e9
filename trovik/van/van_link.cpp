#include "trovik/van/van_link.h"

#include "trovik/settings/settings.h"
#include "trovik/support/crc16.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace trovik {

namespace {

// The one link of the process: a second, overlapping exchange is refused.
std::atomic<bool> g_linkInUse{false};

constexpr int kReplyHead = 36;  // every reply frame is longer
constexpr int kMaxRounds = 100;

struct Socket {
    int fd = -1;
    ~Socket() { close(); }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

int waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return rc;
        return p.revents;
    }
}

// Connect_Socket: a TCP connection whose first bytes can be read within the
// connect time.  A refused connection shows as readable with the error
// pending; it is a failed connect, not a reply.
int connectSocket(Socket& s, const std::string& host, int port) {
    s.close();
    in_addr addr{};
    if (host.empty() || host.size() > 15 || inet_pton(AF_INET, host.c_str(), &addr) != 1 || port <= 0 ||
        port > 65535) {
        Log_Text_If(Code(Rc::Connect), "(Error) connect address error ! (Connect_Socket) ip=[%s], port=[%d]",
                    host.c_str(), port);
        return Code(Rc::Connect);
    }
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.fd < 0) {
        Log_Text_If(Code(Rc::SocketCreate), "(Error) socket error ! (Connect_Socket) ip=[%s], port=[%d], errno=[%d]",
                    host.c_str(), port, errno);
        return Code(Rc::SocketCreate);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr = addr;
    if (::connect(s.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        int e = errno;
        s.close();
        Log_Text_If(Code(Rc::Connect), "(Error) connect error ! (Connect_Socket) ip=[%s], port=[%d], errno=[%d]",
                    host.c_str(), port, e);
        return Code(Rc::Connect);
    }
    int rc = waitReadable(s.fd, Link_Timing().connectMs);
    if (rc < 0) {
        int e = errno;
        s.close();
        Log_Text_If(Code(Rc::Connect), "(Error) connect select error ! (Connect_Socket) ip=[%s], port=[%d], rc=[%d], errno=[%d]",
                    host.c_str(), port, rc, e);
        return Code(Rc::Connect);
    }
    if (rc == 0) {
        s.close();
        Log_Text_If(Code(Rc::Connect), "(Error) connect timeout! (Connect_Socket) ip=[%s], port=[%d], errno=[%d] ",
                    host.c_str(), port, 0);
        return Code(Rc::Connect);
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        err = errno;
    if (err != 0 || !(rc & POLLIN)) {
        s.close();
        Log_Text_If(Code(Rc::Connect), "(Error) connect error ! (Connect_Socket) ip=[%s], port=[%d], errno=[%d]",
                    host.c_str(), port, err);
        return Code(Rc::Connect);
    }
    return s.fd;
}

// Recv_Socket: exactly out.size() bytes (at most kVanFrameSize) within ms,
// the rest within at most 100 short rounds.
int recvSocket(Socket& s, int ms, std::span<uint8_t> out) {
    const int size = int(out.size());
    int rc = waitReadable(s.fd, ms);
    if (rc < 0) {
        Log_Text_If(Code(Rc::SelectError), "(Error) Socket select error ! (Recv_Socket)");
        return Code(Rc::SelectError);
    }
    if (rc == 0) {
        Log_Text_If(Code(Rc::SelectTimeout), "(Error) Socket select Time-Out ! (Recv_Socket)");
        return Code(Rc::SelectTimeout);
    }
    int got = 0;
    for (int round = 0;; ++round) {
        ssize_t n = ::recv(s.fd, out.data() + got, size_t(size - got), 0);
        if (n > 0) {
            got += int(n);
            if (got == size) {
                Log_Text_If(0, "Recv_Socket: %d bytes", got);
                return size;
            }
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Log_Text_If(Code(Rc::RecvError), "(Error) recv error ! (Recv_Socket) errno=[%d]", n == 0 ? 0 : errno);
            return Code(Rc::RecvError);
        }
        if (round >= kMaxRounds) {
            Log_Text_If(Code(Rc::RecvTimeout), "(Error) recv error ! (Recv_Socket) [%d/%d]", got, size);
            return Code(Rc::RecvTimeout);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(Link_Timing().roundPauseUs));
    }
}

// Send_Socket: the whole buffer in one send.
int sendSocket(Socket& s, const uint8_t* data, size_t length) {
    ssize_t n = ::send(s.fd, data, length, MSG_NOSIGNAL);
    if (n != ssize_t(length)) {
        Log_Text_If(Code(Rc::SendIncomplete), "(Error) send error ! (Send_Socket) sent_size=[%d], errno=[%d]", int(n),
                    n < 0 ? errno : 0);
        return Code(Rc::SendIncomplete);
    }
    Log_Text_If(0, "Send_Socket: %d bytes", int(n));
    return int(n);
}

int sendRun(Socket& s, uint8_t byte) {
    uint8_t run[5];
    std::memset(run, byte, sizeof run);
    Log_Dump_If(kLogTcpSend, run, sizeof run);
    return sendSocket(s, run, sizeof run);
}

// After a reply that was refused: what the host still sends of it is read
// and dropped, so that the resent reply is read from its STX.
void drain(Socket& s) {
    uint8_t sink[512];
    for (int total = 0; total < 65536;) {
        if (waitReadable(s.fd, 20) <= 0)
            return;
        ssize_t n = ::recv(s.fd, sink, sizeof sink, 0);
        if (n <= 0)
            return;
        total += int(n);
    }
}

bool isRun(const uint8_t* five, uint8_t byte) { return Check_Control_Run(five, 5, byte, 3) == 1; }

struct Exchange {
    const char* routine;
    Socket sock;
    uint8_t frame[kVanFrameSize];
    int frameLength = 0;

    int fail(int code, const char* what) {
        Log_Text_If(code, "(Error) %s ! (%s)", what, routine);
        sock.close();
        return code;
    }

    int control(std::span<uint8_t, 5> five) {
        int rc = recvSocket(sock, Link_Timing().controlMs, five);
        if (rc > 0)
            Log_Dump_If(kLogTcpRecv, five.data(), five.size());
        return rc;
    }

    int sendRequest(const VanFrame& request) {
        if (Log_Flag()) {
            std::string dump = Masked_Copy(request.bytes.data(), request.bytes.size(), request.secrets,
                                           request.allSecret);
            Write_Log(kLogTcpSend, 0, dump.data(), dump.size());
        }
        return sendSocket(sock, request.bytes.data(), request.bytes.size());
    }

    // One reply: 1 with a good CRC, 0 for a bad reply (answered by NAK), or
    // a negative code that ends the exchange.
    int readReply() {
        uint8_t head[kReplyHead];
        int rc = recvSocket(sock, Link_Timing().replyMs, head);
        if (rc < 0)
            return fail(rc, "Recv_Socket error REPLY");
        const uint8_t* stx = static_cast<const uint8_t*>(std::memchr(head, kSTX, sizeof head));
        if (!stx)
            return fail(Code(Rc::VanReplyInvalid), "Recv_Socket error REPLY");
        int have = int(head + sizeof head - stx);
        std::memcpy(frame, stx, size_t(have));
        int total = have >= 5 ? Field_To_Int(frame, 1, 4) : 0;
        if (total > int(kVanFrameSize)) {
            // More than any frame may hold: refused like a bad CRC, and what
            // the host still sends of it is never read into the buffer.
            Log_Text_If(Code(Rc::VanReplyInvalid), "(Error) reply length [%d] over %d ! (%s)", total,
                        int(kVanFrameSize), routine);
            frameLength = have;
            return 0;
        }
        while (have < total) {
            rc = recvSocket(sock, Link_Timing().replyMs, std::span(frame).subspan(size_t(have), size_t(total - have)));
            if (rc < 0)
                return fail(rc, "Recv_Socket error REPLY2");
            have += rc;
        }
        frameLength = have;
        if (Log_Flag()) {
            std::string dump = Masked_Copy(frame, size_t(have), Reply_Secret_Spans(frame, size_t(have)), false);
            Write_Log(kLogTcpRecv, 0, dump.data(), dump.size());
        }
        int etx = have - 1;
        while (etx > 0 && frame[etx] != kETX)
            --etx;
        if (etx <= 0 || etx + 5 > have)
            return 0;
        char crc[4];
        Put_CRC16_Text(frame, size_t(etx) + 1, crc);
        return std::memcmp(crc, frame + etx + 1, 4) == 0 ? 1 : 0;
    }

    int run(const std::string& host1, int port1, const std::string& host2, int port2, const VanFrame& request,
            std::span<uint8_t> reply, int* replyLength, bool handshake) {
        if (request.bytes.empty() || request.bytes.size() > kVanFrameSize)
            return fail(Code(Rc::Invalid), "Request frame size error");
        // Refused before the host sees the request: a reply it approves
        // must have room to be kept.
        if (reply.size() < kVanFrameSize)
            return fail(Code(Rc::Invalid), "Reply buffer size error");
        int rc = connectSocket(sock, host1, port1);
        if (rc < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(Link_Timing().failoverPauseMs));
            rc = connectSocket(sock, host2, port2);
        }
        if (rc < 0)
            return fail(rc, "Connect_Socket");
        uint8_t five[5];
        rc = control(five);
        if (rc < 0)
            return fail(rc, "Recv_Socket error ENQ");
        if (!isRun(five, kENQ))
            return fail(Code(Rc::NoEnq), "Recv_Socket error ENQ2");
        if (sendRequest(request) < 0)
            return fail(Code(Rc::SendIncomplete), "Send_Socket error REQUEST");
        if (handshake) {
            int others = 0, enqs = 0;
            for (;;) {
                rc = control(five);
                if (rc < 0)
                    return fail(rc, "Recv_Socket error ACK");
                if (isRun(five, kACK))
                    break;
                if (isRun(five, kENQ)) {
                    if (++enqs > kMaxEnqAnswers)
                        return fail(Code(Rc::NoAck), "Recv_Socket error ACK Time-Out");
                    continue;
                }
                if (++others >= 3)
                    return fail(Code(Rc::NoAck), "Recv_Socket error ACK Time-Out");
                if (sendRequest(request) < 0)
                    return fail(Code(Rc::SendIncomplete), "Send_Socket error REQUEST");
            }
        }
        for (int bad = 0;;) {
            rc = readReply();
            if (rc < 0)
                return rc;
            if (rc == 1)
                break;
            if (++bad >= 3)
                return fail(Code(Rc::NoAck), "Recv_Socket error REPLY Time-Out");
            drain(sock);
            if (handshake && sendRun(sock, kNAK) < 0)
                return fail(Code(Rc::SendIncomplete), "Send_Socket error NAK");
        }
        if (!handshake) {
            std::memcpy(reply.data(), frame, size_t(frameLength));
            sock.close();
            return frameLength;
        }
        if (sendRun(sock, kACK) < 0)
            return fail(Code(Rc::SendIncomplete), "Send_Socket error ACK");
        std::memcpy(reply.data(), frame, size_t(frameLength));
        if (replyLength)
            *replyLength = frameLength;
        // Up to three reads for the EOT; a silent read is followed by the
        // next one like a read holding something else, so a slow host gets
        // the whole wait before the transaction is reversed.
        bool lastFailed = false;
        for (int i = 0; i < 3; ++i) {
            rc = control(five);
            if (rc == Code(Rc::RecvError)) {
                lastFailed = true;
                break;
            }
            lastFailed = rc < 0;
            if (rc > 0 && isRun(five, kEOT)) {
                sock.close();
                return frameLength;
            }
        }
        return fail(Code(Rc::NoEot), lastFailed ? "Recv_Socket error EOT" : "Recv_Socket error EOT Time-Out");
    }
};

int exchange(const char* routine, const std::string& host1, int port1, const std::string& host2, int port2,
             const VanFrame& request, std::span<uint8_t> reply, int* replyLength, bool handshake) {
    if (g_linkInUse.exchange(true)) {
        Log_Text_If(Code(Rc::SocketObject), "(Error) Create Socket Class error ! (%s)", routine);
        return Code(Rc::SocketObject);
    }
    auto ex = std::make_unique<Exchange>();
    ex->routine = routine;
    int rc = ex->run(host1, port1, host2, port2, request, reply, replyLength, handshake);
    ex.reset();
    g_linkInUse = false;
    return rc;
}

}  // namespace

LinkTiming& Link_Timing() {
    static LinkTiming timing;
    return timing;
}

int Com_Helmcor(const VanFrame& request, std::span<uint8_t> reply, int* replyLength) {
    const Settings& s = Library_Settings();
    return exchange("Com_Helmcor", s.hostPrimary, s.portPrimary, s.hostSecondary, s.portSecondary, request, reply,
                    replyLength, true);
}

int Com_Helmcor_MultiUser_TrvSignPad(const std::string& host, int port, const VanFrame& request,
                                     std::span<uint8_t> reply, int* replyLength) {
    return exchange("Com_Helmcor_MultiUser_TrvSignPad", host, port, host, port, request, reply, replyLength, true);
}

int Com_Helmcor2(const VanFrame& request, std::span<uint8_t> reply) {
    const Settings& s = Library_Settings();
    return exchange("Com_Helmcor2", s.hostPrimary, s.portPrimary, s.hostSecondary, s.portSecondary, request, reply,
                    nullptr, false);
}

std::string Masked_Copy(const uint8_t* data, size_t length, const SecretSpans& spans, bool all) {
    std::string copy(reinterpret_cast<const char*>(data), length);
    if (all)
        return Mask_All(copy);
    for (const auto& [offset, count] : spans)
        Mask_Bytes(copy, offset, count);
    return copy;
}

}  // namespace trovik
