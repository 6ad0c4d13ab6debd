#include "HttpsGet.h"

#include <mutex>

#include <curl/curl.h>

namespace {

struct CurlHandle {
    CURL* curl = curl_easy_init();
    ~CurlHandle() { curl_easy_cleanup(curl); }
};

struct BodySink {
    std::string& body;
    std::size_t limit;
    bool overflow = false;
};

std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (sink.body.size() + bytes > sink.limit) {
        sink.overflow = true;
        return 0;  // stops the transfer with a write error
    }
    sink.body.append(data, bytes);
    return bytes;
}

} // namespace

HttpsReply HttpsGet(const HttpsRequest& request)
{
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpsReply reply;
    CurlHandle handle;
    if (!handle.curl) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    CURL* curl = handle.curl;
    const std::string port = std::to_string(request.port);
    const std::string url = "https://" + request.host + ":" + port + request.path;
    curl_slist* connectTo = nullptr;
    if (!request.connect.empty())
        connectTo = curl_slist_append(nullptr, (request.host + ":" + port + ":" + request.connect + ":" + port).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink{reply.body, request.maxBody};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only HTTPS, never redirected elsewhere, the peer and its name always checked.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!request.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    if (connectTo)
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    // Worker threads call this: no signals for the time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(connectTo);

    if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
        reply.status = HttpsReply::Status::TooLarge;
        reply.body.clear();
        reply.error = "the answer is larger than " + std::to_string(request.maxBody) + " bytes";
        return reply;
    }
    if (result != CURLE_OK) {
        reply.body.clear();
        reply.error = errorText[0] ? errorText : curl_easy_strerror(result);
        return reply;
    }
    if (status != 200) {
        reply.body.clear();
        reply.error = "HTTP status " + std::to_string(status);
        return reply;
    }
    reply.status = HttpsReply::Status::Ok;
    return reply;
}
