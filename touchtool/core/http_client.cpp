/*
 * Fetches an address over libcurl and hands out the body only when the whole reply is known to
 * have arrived. Fetch resets the getter's one easy handle, sets the common options, lets TakeReply
 * gather the body up to the limit and then turns curl's result, the status and the reply's framing
 * into success or one error text. GetUrl wraps it for callers that want a single string. The
 * handle is used without a lock, so a getter serves one thread at a time.
 */
#include "core/http_client.h"

#include <cctype>
#include <curl/curl.h>
#include <mutex>

namespace touchtool {

// The one status whose reply Fetch takes.
constexpr long kHttpOk = 200;

// The global start of curl has to happen once before the easy handles are used; call_once keeps
// that true when getters are made on several threads.
static void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The options every request of the tool sets: no cache, agent, time-outs, no signals, redirects
// within http and https, HTTP/1.1 (whose replies end by their length or their last chunk) and
// the reply's limit.
static curl_slist *CommonOptions(CURL *curl, const std::string &url, size_t limit) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kHttpAgent);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kHttpConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kHttpTransferTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kHttpSchemes);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kHttpRedirectLimit);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kHttpSchemes);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit)); // a length announced above it
    curl_slist *headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    return headers;
}

CHttpGetter::CHttpGetter() {
    InitCurlOnce();
    handle_ = curl_easy_init();
}

CHttpGetter::~CHttpGetter() { curl_easy_cleanup(static_cast<CURL *>(handle_)); }

namespace {
struct Reply {
    std::string &body;
    size_t limit;
    bool tooLarge = false;
};
size_t TakeReply(char *data, size_t size, size_t count, void *user) {
    Reply &reply = *static_cast<Reply *>(user);
    const size_t bytes = size * count;
    // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 10 and
    // 8 bytes held, a piece of 3 is refused whole because only 2 more fit. This also catches
    // replies that announce no length.
    if (bytes > reply.limit - reply.body.size()) {
        reply.tooLarge = true;
        return 0; // ends the transfer
    }
    reply.body.append(data, bytes);
    return bytes;
}

// Whether the last reply (after the redirects) came in chunks: curl ends such a transfer well only
// at its last chunk.
bool CameInChunks(CURL *curl) {
    curl_header *header = nullptr;
    if (curl_easy_header(curl, "Transfer-Encoding", 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return false;
    std::string value = header->value;
    for (char &c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value.find("chunked") != std::string::npos;
}
} // namespace

bool CHttpGetter::Fetch(const std::string &url, size_t limit, std::string &body, std::string &error) {
    body.clear();
    CURL *curl = static_cast<CURL *>(handle_);
    if (!curl) {
        error = url + ": the HTTP client cannot be started";
        return false;
    }
    // Drops the previous request's options, among them the pointers to its freed header list and
    // its local Reply; the handle's open connections survive the reset.
    curl_easy_reset(curl);
    curl_slist *headers = CommonOptions(curl, url, limit);
    Reply reply{body, limit};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    const CURLcode rc = curl_easy_perform(curl);
    // curl keeps only a pointer to the list, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    long code = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // The order matters: a refusal by TakeReply reaches curl as a write error, so the flag is
    // tested before the general curl errors. Status and framing mean something only once the
    // transfer itself went well. Without a length or chunks, a reply ends when the connection
    // closes, which looks the same as one cut short.
    if (reply.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        error = url + ": more than " + std::to_string(limit) + " bytes";
    else if (rc == CURLE_TOO_MANY_REDIRECTS)
        error = url + ": more than " + std::to_string(kHttpRedirectLimit) + " redirects";
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        error = url + ": leads outside " + kHttpSchemes;
    else if (rc == CURLE_PARTIAL_FILE)
        error = url + ": the reply was cut short (" + std::to_string(body.size()) + " bytes arrived)";
    else if (rc != CURLE_OK)
        error = url + ": " + curl_easy_strerror(rc);
    else if (code != kHttpOk)
        error = url + ": the server answered with status " + std::to_string(code);
    else if (length < 0 && !CameInChunks(curl))
        error = url + ": the reply does not give its length";
    else
        return true;
    body.clear();
    return false;
}

std::string CHttpGetter::GetUrl(const std::string &url) {
    status = kHttpFileError;
    std::string body, error;
    return Fetch(url, kHttpReplyLimit, body, error) ? body : status;
}

} // namespace touchtool
