#pragma once
// One HTTPS GET with the certificate checked against the system's authorities
// (or a given one) and the host name, every network wait bounded and the reply
// size capped. Only reads: nothing received is acted on here.

#include <chrono>
#include <cstddef>
#include <string>

struct HttpsRequest {
    std::string host;     // the name the certificate must carry; also the Host header
    std::string connect;  // where to connect instead of `host` (empty: `host`)
    int port = 443;
    std::string path = "/";
    std::string caFile;  // trusted authorities in PEM; empty: the system's
    std::chrono::milliseconds timeout{10000};
    std::size_t maxBody = 64 * 1024;
};

struct HttpsReply {
    enum class Status {
        Ok,        // a 200 answer, `body` holds it
        Failed,    // no connection, a bad certificate, a time-out or another status
        TooLarge,  // the answer passed `maxBody`
    };
    Status status = Status::Failed;
    std::string body;
    std::string error;  // for the log
};

HttpsReply HttpsGet(const HttpsRequest& request);
