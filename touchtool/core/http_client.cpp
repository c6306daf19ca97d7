#include "core/http_client.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace touchtool {

// The one status whose reply GetUrl takes.
constexpr long kHttpOk = 200;

static void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The options every request of the tool sets: no cache, agent, time-outs, no signals.
static curl_slist *CommonOptions(CURL *curl, const std::string &url) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kHttpAgent);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kHttpConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kHttpTransferTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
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
    std::string body;
    bool cut = false;
};
size_t TakeReply(char *data, size_t size, size_t count, void *user) {
    Reply &reply = *static_cast<Reply *>(user);
    size_t bytes = size * count;
    size_t room = kHttpReplyLimit - reply.body.size();
    if (bytes > room) {
        reply.body.append(data, room);
        reply.cut = true;
        return 0; // ends the transfer
    }
    reply.body.append(data, bytes);
    return bytes;
}
} // namespace

std::string CHttpGetter::GetUrl(const std::string &url) {
    status = kHttpFileError;
    CURL *curl = static_cast<CURL *>(handle_);
    if (!curl) return status;
    curl_easy_reset(curl);
    curl_slist *headers = CommonOptions(curl, url);
    Reply reply;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_slist_free_all(headers);
    // Only a whole 200 answer is a reply (of which the first kHttpReplyLimit bytes are read): a
    // redirect's or an error's body, a reply the server cut short or one without its length is
    // none.
    const bool whole = rc == CURLE_OK && static_cast<curl_off_t>(reply.body.size()) == length;
    const bool complete = length >= 0 && (whole || (rc == CURLE_WRITE_ERROR && reply.cut));
    if (!complete || code != kHttpOk) return status;
    return reply.body;
}

namespace {
// The file a download writes into and the bytes it may take.
struct Download {
    FILE *file;
    curl_off_t limit;
    curl_off_t written = 0;
    bool tooLarge = false;
};
size_t TakeDownload(char *data, size_t size, size_t count, void *user) {
    Download &download = *static_cast<Download *>(user);
    const size_t bytes = size * count;
    download.written += static_cast<curl_off_t>(bytes);
    if (download.written > download.limit) {
        download.tooLarge = true;
        return 0; // ends the transfer
    }
    return std::fwrite(data, 1, bytes, download.file);
}
} // namespace

bool DownloadUrlToFile(const std::string &url, const std::string &path, size_t limit, std::string &error) {
    InitCurlOnce();
    CURL *curl = curl_easy_init();
    FILE *file = curl ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!file) {
        if (curl) curl_easy_cleanup(curl);
        error = path + ": cannot be created";
        return false;
    }
    Download download{file, static_cast<curl_off_t>(limit)};
    curl_slist *headers = CommonOptions(curl, url);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, download.limit); // a length announced above it
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeDownload);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const bool written = std::fclose(file) == 0;
    // Only a whole 200 answer is the file, as for GetUrl: a redirect's body, an empty 204, a reply
    // without its length or one the server cut short is none.
    bool ok = false;
    if (download.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        error = url + ": more than " + std::to_string(limit) + " bytes";
    else if (rc != CURLE_OK)
        error = url + ": " + curl_easy_strerror(rc);
    else if (code != kHttpOk)
        error = url + ": the server answered with status " + std::to_string(code);
    else if (length < 0)
        error = url + ": the reply does not give its length";
    else if (download.written != length)
        error = url + ": the reply was cut short (" + std::to_string(download.written) + " of " +
                std::to_string(length) + " bytes)";
    else if (!written)
        error = url + ": the file cannot be written";
    else
        ok = true;
    if (!ok) ::unlink(path.c_str());
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return ok;
}

} // namespace touchtool
