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

    // The body of a GET of the address: the bytes received of a reply that gives its length
    // (at most kHttpReplyLimit). kHttpFileError when the address cannot be fetched, the server
    // answers with a failed status or the reply does not give its length.
    std::string GetUrl(const std::string &url);

    std::string status; // the last result's status text

  private:
    void *handle_; // the curl easy handle
};

// Fetches the address into the file at `path` (created anew). False, with `error` and no file
// left behind, when the transfer fails or the server answers with a failed status.
bool DownloadUrlToFile(const std::string &url, const std::string &path, std::string &error);

} // namespace touchtool
