// The small HTTP client of the package list download and the update check (libcurl): every
// request bypasses caches, identifies itself as "TorWendle", uses the proxy the environment names
// and gives up after its time-outs.
#pragma once
#include <string>

namespace touchtool {

constexpr const char *kHttpAgent = "TorWendle";
constexpr long kHttpConnectTimeoutSeconds = 10;
constexpr long kHttpTransferTimeoutSeconds = 60;
// Replies of GetUrl are read up to this many bytes.
constexpr size_t kHttpReplyLimit = 1 << 20;
// What GetUrl gives when there is no reply to read.
constexpr const char *kHttpFileError = "<FILE ERROR!>";

class CHttpGetter {
  public:
    CHttpGetter();
    ~CHttpGetter();
    CHttpGetter(const CHttpGetter &) = delete;
    CHttpGetter &operator=(const CHttpGetter &) = delete;

    // The body of a GET of the address: a complete reply of status 200 that gives its length (its
    // first kHttpReplyLimit bytes). kHttpFileError for anything else: the address cannot be
    // fetched, another status (a redirect too), a reply without its length or cut short.
    std::string GetUrl(const std::string &url);

    std::string status; // the last result's status text

  private:
    void *handle_; // the curl easy handle
};

// Fetches the address into the file at `path` (created anew): the body of a complete reply of
// status 200 that gives its length. False, with `error` and no file left behind, when the transfer
// fails, the server answers with another status (a redirect or 204 too), the reply lacks its
// length or is cut short, or the file would grow beyond `limit` bytes.
bool DownloadUrlToFile(const std::string &url, const std::string &path, size_t limit, std::string &error);

} // namespace touchtool
