#pragma once
// The HTTP client: GET requests run by libcurl's multi interface on a worker
// thread of the client's own, at most a set number at once (queued beyond
// that), and each result is handed back on a task queue (the director
// thread's main queue unless told otherwise), so a slow or stalled server
// never holds up a frame.
//
// Only http and https are spoken, redirects included (a redirect to any other
// scheme fails the request). Every request has a byte cap; a reply over it
// fails. A reply is kept in memory, or written to a destination file through
// a temporary file that is moved into place only when the body is complete.
// A body that comes with a status outside 200-299 is never written: the
// request fails and reports the status. A resumable download continues a
// temporary file left by an earlier attempt with a Range request: 206 appends,
// 200 starts the file again, and 416 on a temporary file that already holds
// the whole resource completes the download.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/TaskQueue.h"
#include "platform/Value.h"

namespace platform {

// Byte caps by kind of request.
struct HttpLimits {
  static constexpr size_t kReply = 64 * 1024;           // configuration reply, link answer
  static constexpr size_t kList = 1024 * 1024;          // a property-list file
  static constexpr size_t kImage = 4 * 1024 * 1024;     // one image
  static constexpr size_t kArchive = 32 * 1024 * 1024;  // a zip archive

  // The longest a request may take in all, sized to its byte cap: a start-up
  // allowance (connecting, a slow first answer) plus the cap at the slowest
  // rate worth waiting for, 32 KiB/s. A configuration reply gets 32 s, a list
  // 62 s, an image 158 s and an archive about 17.5 minutes (an archive resumes
  // where an attempt stopped, so a cut-off attempt is not lost).
  static constexpr double kStartSeconds = 30;
  static constexpr double kSlowestBytesPerSecond = 32 * 1024;
  static constexpr double totalSeconds(size_t maxBytes) {
    return kStartSeconds + static_cast<double>(maxBytes) / kSlowestBytesPerSecond;
  }
};

struct HttpResult;

struct HttpRequest {
  std::string url;
  // Free data the caller finds its request by (e.g. "RequestID").
  Value::Dictionary userInfo;
  // The most bytes the resource may have (a resumed download counts what its
  // temporary file already holds).
  size_t maxBytes = HttpLimits::kReply;
  // Empty: the body is kept in memory. Otherwise the body is written to
  // temporaryPath (destinationPath + ".download" when empty) and renamed to
  // destinationPath once complete; the destination's folder must exist.
  std::string destinationPath;
  std::string temporaryPath;
  // Continue a temporary file left by an earlier attempt (kept after a failed
  // transfer); without resume a failed download leaves no file behind.
  bool allowResume = false;
  // Seconds: to connect; with no byte received; for the whole request (0:
  // HttpLimits::totalSeconds(maxBytes), so that no request runs unbounded).
  double connectTimeout = 15;
  double stallTimeout = 30;
  double totalTimeout = 0;
  // Called on the delivery queue exactly once, unless the request is
  // cancelled first or the client goes away.
  std::function<void(const HttpResult&)> completion;
};

struct HttpResult {
  uint64_t id = 0;
  // True when a complete body within the cap came with a 2xx status (or a
  // resumed download was found already complete).
  bool succeeded = false;
  // The last HTTP status received; 0 when no answer came (refused, timed out,
  // address refused before sending).
  int status = 0;
  // What went wrong, for the log; empty on success.
  std::string error;
  // The body of an in-memory request that succeeded.
  std::string body;
  // The request as given (address, user info, paths).
  std::shared_ptr<const HttpRequest> request;
};

class HttpClient {
 public:
  // Results are posted to `delivery`, which must outlive the client.
  explicit HttpClient(size_t maxConcurrent = 20, TaskQueue& delivery = mainQueue());
  // Cancels everything: no completion runs afterwards, temporary files of
  // resumable downloads stay, those of the others are removed.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the request and returns its id at once, from the delivery queue's
  // thread. A request that cannot be sent (an address that is not http or
  // https) fails through its completion like any other, never re-entrantly.
  uint64_t start(HttpRequest request);
  // Stops the request: its completion never runs. False when it had already
  // finished or was never started.
  bool cancel(uint64_t id);
  // Cancels every unfinished request whose user info holds `key` equal to
  // `value`; answers how many.
  size_t cancelMatching(const std::string& key, const Value& value);
  // Requests started and not yet delivered or cancelled.
  size_t unfinishedCount() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform
