#include "HttpsGet.h"

#include <fcntl.h>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

std::string OpenSslError(const char* what)
{
    std::string text = what;
    if (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

bool WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    return poll(&p, 1, int(timeout.count())) == 1;
}

// A connected socket whose reads and writes each give up after the time-out.
int Connect(const std::string& host, int port, std::chrono::milliseconds timeout, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
        error = "cannot resolve " + host;
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
    for (addrinfo* a = found; a; a = a->ai_next) {
        Fd s{socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol)};
        if (s.fd < 0)
            continue;
        const int flags = fcntl(s.fd, F_GETFL);
        fcntl(s.fd, F_SETFL, flags | O_NONBLOCK);
        if (connect(s.fd, a->ai_addr, a->ai_addrlen) != 0) {
            int soError = 0;
            socklen_t len = sizeof soError;
            if (errno != EINPROGRESS || !WaitFor(s.fd, POLLOUT, timeout) ||
                getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0)
                continue;
        }
        fcntl(s.fd, F_SETFL, flags);
        timeval tv{};
        tv.tv_sec = timeout.count() / 1000;
        tv.tv_usec = (timeout.count() % 1000) * 1000;
        setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        const int fd = s.fd;
        s.fd = -1;
        return fd;
    }
    error = "cannot connect to " + host;
    return -1;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Splits the answer into status and body; false when it is not a usable 200 answer.
bool TakeBody(std::string& answer, std::string& error)
{
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos) {
        error = "no end of headers";
        return false;
    }
    const std::string head = Lower(std::string_view(answer).substr(0, end));
    if (head.rfind("http/1.", 0) != 0 || head.size() < 12 || head.compare(9, 3, "200") != 0) {
        error = "answer: " + answer.substr(0, answer.find("\r\n"));
        return false;
    }
    if (head.find("\r\ntransfer-encoding:") != std::string::npos) {
        error = "transfer encodings are not read";
        return false;
    }
    answer.erase(0, end + 4);
    return true;
}

}  // namespace

HttpsReply HttpsGet(const HttpsRequest& request)
{
    HttpsReply reply;
    Fd socket{Connect(request.connect.empty() ? request.host : request.connect, request.port, request.timeout,
                      reply.error)};
    if (socket.fd < 0)
        return reply;

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!context) {
        reply.error = OpenSslError("no TLS context");
        return reply;
    }
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    const bool trusted = request.caFile.empty()
                             ? SSL_CTX_set_default_verify_paths(context.get()) == 1
                             : SSL_CTX_load_verify_locations(context.get(), request.caFile.c_str(), nullptr) == 1;
    if (!trusted) {
        reply.error = OpenSslError("no trusted authorities");
        return reply;
    }
    // Connection: close ends the body; a missing close_notify is then only an end.
    SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);

    std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), &SSL_free);
    if (!tls || SSL_set_tlsext_host_name(tls.get(), request.host.c_str()) != 1 ||
        SSL_set1_host(tls.get(), request.host.c_str()) != 1 || SSL_set_fd(tls.get(), socket.fd) != 1) {
        reply.error = OpenSslError("TLS set-up failed");
        return reply;
    }
    SSL_set_hostflags(tls.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (SSL_connect(tls.get()) != 1 || SSL_get_verify_result(tls.get()) != X509_V_OK) {
        reply.error = OpenSslError("TLS handshake failed");
        return reply;
    }

    const std::string ask = "GET " + request.path + " HTTP/1.0\r\nHost: " + request.host +
                            "\r\nUser-Agent: Brenvik\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    if (SSL_write(tls.get(), ask.data(), int(ask.size())) != int(ask.size())) {
        reply.error = OpenSslError("sending failed");
        return reply;
    }

    // Headers are small; the cap on the whole answer leaves them room.
    const std::size_t cap = request.maxBody + 16 * 1024;
    std::string answer;
    char buffer[4096];
    for (;;) {
        const int n = SSL_read(tls.get(), buffer, sizeof buffer);
        if (n > 0) {
            answer.append(buffer, std::size_t(n));
            if (answer.size() > cap) {
                reply.status = HttpsReply::Status::TooLarge;
                return reply;
            }
            continue;
        }
        if (SSL_get_error(tls.get(), n) == SSL_ERROR_ZERO_RETURN)
            break;
        reply.error = OpenSslError("reading failed or timed out");
        return reply;
    }
    if (!TakeBody(answer, reply.error))
        return reply;
    if (answer.size() > request.maxBody) {
        reply.status = HttpsReply::Status::TooLarge;
        return reply;
    }
    reply.body = std::move(answer);
    reply.status = HttpsReply::Status::Ok;
    return reply;
}
