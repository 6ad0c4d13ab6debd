/*
 * Performs one blocking HTTPS GET through a libcurl that is opened at run time instead of linked.
 * The first request loads the library and looks up its functions into a table that later requests
 * share; if that fails, the stored error text becomes the reply's error. A request then creates
 * its own handle, sets the options and runs the transfer, during which libcurl passes the incoming
 * bytes to a callback that appends them straight to the reply's body under the size cap. The
 * outcome is sorted in a fixed order: too large, transfer error, status other than 200, success.
 * Only success leaves a body in the reply.
 */
#include "HttpsGet.h"

#include <dlfcn.h>


#include <curl/curl.h>

namespace {

// libcurl and the some thirty libraries it needs (TLS, Kerberos, LDAP, ...)
// are loaded at the first request, not at every start of the program: most
// runs never make one.
struct Curl {
    std::string error;  // why the library is not there; empty when it is
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*init)() = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*strerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

template <typename Function>
bool FindSymbol(void* library, const char* name, Function& function, std::string& error)
{
    // Only the first missing name is kept in the error, and callers test that text rather than the
    // returned flag.
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && error.empty())
        error = std::string("libcurl has no ") + name;
    return function != nullptr;
}

// Kept for the life of the process, initialised once.
const Curl& LoadCurl()
{
    // The language runs this initialiser once, with other threads waiting for it. A failed load is
    // kept too, so later requests report the same error without another try.
    static const Curl curl = [] {
        Curl c;
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            c.error = std::string("libcurl could not be loaded: ") + (why ? why : "unknown reason");
            return c;
        }
        FindSymbol(library, "curl_global_init", c.globalInit, c.error);
        FindSymbol(library, "curl_easy_init", c.init, c.error);
        FindSymbol(library, "curl_easy_cleanup", c.cleanup, c.error);
        FindSymbol(library, "curl_easy_setopt", c.setopt, c.error);
        FindSymbol(library, "curl_easy_perform", c.perform, c.error);
        FindSymbol(library, "curl_easy_getinfo", c.getinfo, c.error);
        FindSymbol(library, "curl_easy_strerror", c.strerror, c.error);
        FindSymbol(library, "curl_slist_append", c.slistAppend, c.error);
        FindSymbol(library, "curl_slist_free_all", c.slistFreeAll, c.error);
        // Runs only when every symbol was found, since the pointer may otherwise be null.
        if (c.error.empty())
            c.globalInit(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return curl;
}

struct CurlHandle {
    const Curl& api;
    // Initialised after api, which it calls, so the order of these two members matters.
    CURL* curl = api.init();
    ~CurlHandle() { api.cleanup(curl); }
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
    // A body of exactly the limit passes. With a limit of 65536 and 60000 bytes held, a chunk of
    // 8000 is refused whole.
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
    HttpsReply reply;
    const Curl& api = LoadCurl();
    if (!api.error.empty()) {
        reply.error = api.error;
        return reply;
    }
    CurlHandle handle{api};
    if (!handle.curl) {
        reply.error = "curl_easy_init failed";
        return reply;
    }
    CURL* curl = handle.curl;
    const std::string port = std::to_string(request.port);
    const std::string url = "https://" + request.host + ":" + port + request.path;
    curl_slist* connectTo = nullptr;
    // The entry reads host:port:connect:port, so the connection goes elsewhere while the URL, and
    // with it the certificate check, keeps the host name.
    if (!request.connect.empty())
        connectTo = api.slistAppend(nullptr, (request.host + ":" + port + ":" + request.connect + ":" + port).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink{reply.body, request.maxBody};

    api.setopt(curl, CURLOPT_URL, url.c_str());
    // Only HTTPS, never redirected elsewhere, the peer and its name always checked.
    api.setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api.setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api.setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!request.caFile.empty())
        api.setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    if (connectTo)
        api.setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    // Worker threads call this: no signals for the time-outs.
    api.setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.timeout.count()));
    // Covers the whole transfer including the connect phase; libcurl takes 0 as no limit.
    api.setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    api.setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBody));
    api.setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
    api.setopt(curl, CURLOPT_WRITEDATA, &sink);
    api.setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = api.perform(curl);
    long status = 0;
    api.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.slistFreeAll(connectTo);

    // Tested before the general error, because a refused chunk also ends the transfer with an
    // error and would be reported as Failed.
    if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
        reply.status = HttpsReply::Status::TooLarge;
        reply.body.clear();
        reply.error = "the answer is larger than " + std::to_string(request.maxBody) + " bytes";
        return reply;
    }
    if (result != CURLE_OK) {
        reply.body.clear();
        reply.error = errorText[0] ? errorText : api.strerror(result);
        return reply;
    }
    // Redirects are not followed, so a 301 ends here as Failed.
    if (status != 200) {
        reply.body.clear();
        reply.error = "HTTP status " + std::to_string(status);
        return reply;
    }
    reply.status = HttpsReply::Status::Ok;
    return reply;
}
