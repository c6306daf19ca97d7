// The small HTTP client of the package list download and the update check (libcurl): every
// request bypasses caches, identifies itself as "TorWendle", uses the proxy the environment names,
// follows redirects within http and https and gives up after its time-outs.
#pragma once
#include <string>

namespace touchtool {

constexpr const char *kHttpAgent = "TorWendle";
constexpr long kHttpConnectTimeoutSeconds = 10;
constexpr long kHttpTransferTimeoutSeconds = 60;
// Replies of GetUrl are taken up to this many bytes.
constexpr size_t kHttpReplyLimit = 1 << 20;
// What GetUrl gives when there is no reply to read.
constexpr const char *kHttpFileError = "<FILE ERROR!>";
// The most redirects a request follows, and the schemes it may lead to (its own address's too).
constexpr long kHttpRedirectLimit = 5;
constexpr const char *kHttpSchemes = "http,https";

class CHttpGetter {
  public:
    CHttpGetter();
    ~CHttpGetter();
    CHttpGetter(const CHttpGetter &) = delete;
    CHttpGetter &operator=(const CHttpGetter &) = delete;

    // The body of a GET of the address, as Fetch takes it with the limit kHttpReplyLimit;
    // kHttpFileError for anything else.
    std::string GetUrl(const std::string &url);
    // Fetches the address into `body`: a whole reply of status 200 of at most `limit` bytes, ended
    // by its length or by its last chunk, also at the end of up to kHttpRedirectLimit redirects
    // within kHttpSchemes. False, with `error` saying why, for anything else: the address cannot be
    // fetched, another status (204, an error, a redirect without its address), a redirect to
    // another scheme or one too many, a reply that gives neither its length nor its chunks, one cut
    // short (a chunked one without its last chunk too) or one beyond the limit.
    bool Fetch(const std::string &url, size_t limit, std::string &body, std::string &error);

    std::string status; // the last result's status text

  private:
    void *handle_; // the curl easy handle
};

} // namespace touchtool
