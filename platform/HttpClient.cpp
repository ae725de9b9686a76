#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"

namespace platform {

namespace {

bool isHttpAddress(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool isSuccessStatus(long status) { return status >= 200 && status <= 299; }

void removeFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// One request on the worker thread.
struct Transfer {
  uint64_t id = 0;
  std::shared_ptr<const HttpRequest> request;
  CURL* easy = nullptr;
  std::string temporaryPath;  // empty for an in-memory request
  uint64_t resumeFrom = 0;    // bytes the temporary file held when the request began
  uint64_t written = 0;       // bytes of this answer's body accepted
  long status = 0;
  bool bodyStarted = false;
  bool capExceeded = false;
  std::string contentRange;  // of the last answer
  std::string body;
  std::FILE* file = nullptr;
  std::string failure;  // set by the callbacks when they stop the transfer
  char errorBuffer[CURL_ERROR_SIZE] = {};

  bool isDownload() const { return !temporaryPath.empty(); }
  void closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
  }
  // Leaves partial data only where a later attempt may resume from it.
  void discardPartial() {
    closeFile();
    if (isDownload() && !request->allowResume) removeFile(temporaryPath);
  }
};

// The first byte of "bytes START-END/TOTAL", or -1; the TOTAL of
// "bytes */TOTAL" through `total` (-1 when absent or "*").
long long rangeStart(const std::string& range, long long* total) {
  *total = -1;
  long long start = -1;
  const size_t slash = range.find('/');
  if (slash != std::string::npos && range.compare(slash + 1, 1, "*") != 0) {
    *total = std::strtoll(range.c_str() + slash + 1, nullptr, 10);
  }
  const size_t digits = range.find_first_of("0123456789*");
  if (digits != std::string::npos && range[digits] != '*') start = std::strtoll(range.c_str() + digits, nullptr, 10);
  return start;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    transfer->contentRange.clear();
  } else if (strncasecmp(line.c_str(), "Content-Range:", 14) == 0) {
    transfer->contentRange = line.substr(14);
    while (!transfer->contentRange.empty() &&
           (transfer->contentRange.back() == '\r' || transfer->contentRange.back() == '\n'))
      transfer->contentRange.pop_back();
  }
  return size * count;
}

// Opens the temporary file for the first byte of a 2xx body: a 206 that
// continues where the file ends appends, anything else starts it again.
bool beginBody(Transfer& transfer) {
  transfer.bodyStarted = true;
  if (!transfer.isDownload()) return true;
  bool append = false;
  if (transfer.status == 206 && transfer.resumeFrom > 0) {
    long long total = 0;
    if (rangeStart(transfer.contentRange, &total) != static_cast<long long>(transfer.resumeFrom)) {
      transfer.failure = "partial answer does not continue the temporary file";
      return false;
    }
    append = true;
  }
  if (!append) transfer.resumeFrom = 0;
  transfer.file = std::fopen(transfer.temporaryPath.c_str(), append ? "ab" : "wb");
  if (!transfer.file) transfer.failure = "cannot write " + transfer.temporaryPath;
  return transfer.file != nullptr;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->status);
  // An error page is never kept: stop reading it.
  if (!isSuccessStatus(transfer->status)) return 0;
  if (!transfer->bodyStarted && !beginBody(*transfer)) return 0;
  if (transfer->resumeFrom + transfer->written + bytes > transfer->request->maxBytes) {
    transfer->capExceeded = true;
    return 0;
  }
  if (transfer->file) {
    if (std::fwrite(data, 1, bytes, transfer->file) != bytes) {
      transfer->failure = "cannot write " + transfer->temporaryPath;
      return 0;
    }
  } else {
    transfer->body.append(data, bytes);
  }
  transfer->written += bytes;
  return bytes;
}

uint64_t fileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

long seconds(double value) {
  return !(value > 0) ? 0 : std::max(1L, static_cast<long>(std::min(value, 86400.0) + 0.5));
}

// A limit in seconds as applied: NaN or nothing positive gives `otherwise`,
// and a huge value a day.
double limitSeconds(double value, double otherwise) { return std::min(value > 0 ? value : otherwise, 86400.0); }

// The limit on the whole request, in seconds.
double totalLimitSeconds(const HttpRequest& request) {
  return limitSeconds(request.totalTimeout, HttpLimits::totalSeconds(request.maxBytes));
}

// libcurl's millisecond limits.
long milliseconds(double value, double otherwise) { return static_cast<long>(limitSeconds(value, otherwise) * 1000); }

std::once_flag curlInitialised;

}  // namespace

struct HttpClient::Shared {
  std::mutex mutex;
  CURLM* multi = nullptr;
  size_t maxConcurrent = 20;
  TaskQueue* delivery = nullptr;
  uint64_t nextId = 1;
  bool stopping = false;
  // Started and neither delivered nor cancelled, with their requests.
  std::unordered_map<uint64_t, std::shared_ptr<const HttpRequest>> live;
  // Hand-over to the worker.
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::vector<uint64_t> cancelled;
  std::thread worker;

  void deliver(std::shared_ptr<Shared> self, HttpResult result);
  // The worker thread: owns every transfer once handed over.
  void run(std::shared_ptr<Shared> self);
};

void HttpClient::Shared::deliver(std::shared_ptr<Shared> self, HttpResult result) {
  delivery->post([self = std::move(self), result = std::move(result)] {
    {
      std::lock_guard<std::mutex> lock(self->mutex);
      // Cancelled (or the client went away) after the result was posted.
      if (self->live.erase(result.id) == 0) return;
    }
    if (result.request->completion) result.request->completion(result);
  });
}

namespace {

bool configure(Transfer& transfer) {
  const HttpRequest& request = *transfer.request;
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  transfer.easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeout, 15));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalLimitSeconds(request) * 1000));
  if (request.stallTimeout > 0) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds(request.stallTimeout));
  }
  if (transfer.isDownload() && request.allowResume) transfer.resumeFrom = fileSize(transfer.temporaryPath);
  if (transfer.resumeFrom > 0) {
    // A plain Range header: unlike libcurl's resume option it accepts a server
    // that answers 200 with the whole resource, which then starts the file again.
    const std::string range = std::to_string(transfer.resumeFrom) + "-";
    curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
  }
  // An announced length over the cap fails before any byte is read. The
  // whole cap: a resumed request may be answered with the whole resource;
  // the body callback counts the bytes kept from the earlier attempt.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  return true;
}

// Turns a finished transfer into its result, and its temporary file into the
// destination, or removes it, as the outcome requires.
HttpResult conclude(Transfer& transfer, CURLcode code) {
  HttpResult result;
  result.id = transfer.id;
  result.request = transfer.request;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
  result.status = static_cast<int>(transfer.status);
  transfer.closeFile();
  const HttpRequest& request = *transfer.request;
  const bool success = isSuccessStatus(transfer.status);
  long long total = -1;
  if (transfer.capExceeded || (code == CURLE_FILESIZE_EXCEEDED && success)) {
    result.error = "answer larger than " + std::to_string(request.maxBytes) + " bytes";
    if (transfer.isDownload()) removeFile(transfer.temporaryPath);
  } else if (!transfer.failure.empty()) {
    result.error = transfer.failure;
    transfer.discardPartial();
  } else if (transfer.status == 416 && transfer.resumeFrom > 0) {
    rangeStart(transfer.contentRange, &total);
    if (total < 0 || total == static_cast<long long>(transfer.resumeFrom)) {
      result.succeeded = true;  // the temporary file already holds all of it
    } else {
      result.error = "temporary file does not match the resource";
      removeFile(transfer.temporaryPath);
    }
  } else if (transfer.status != 0 && !success) {
    result.error = "HTTP status " + std::to_string(transfer.status);
  } else if (code != CURLE_OK) {
    result.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
    // libcurl names the phase and the time taken; the limit says whether it
    // was the one the caller set or the default for the request's size.
    if (code == CURLE_OPERATION_TIMEDOUT) {
      result.error += format(" (limit for the whole request: %g s)", totalLimitSeconds(request));
    }
    transfer.discardPartial();
  } else {
    result.succeeded = true;
    if (transfer.isDownload() && !transfer.bodyStarted) {
      // An empty body still makes a file.
      if (std::FILE* empty = std::fopen(transfer.temporaryPath.c_str(), "wb")) std::fclose(empty);
    }
  }
  if (result.succeeded && transfer.isDownload()) {
    std::error_code error;
    std::filesystem::rename(transfer.temporaryPath, request.destinationPath, error);
    if (error) {
      result.succeeded = false;
      result.error = "cannot move into place: " + error.message();
    }
  }
  if (result.succeeded) result.body = std::move(transfer.body);
  return result;
}

}  // namespace

void HttpClient::Shared::run(std::shared_ptr<Shared> self) {
  std::deque<std::unique_ptr<Transfer>> waiting;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> running;
  std::vector<uint64_t> cancels;
  const auto drop = [&](std::unique_ptr<Transfer>& transfer) {
    if (transfer->easy) {
      curl_multi_remove_handle(multi, transfer->easy);
      curl_easy_cleanup(transfer->easy);
      transfer->easy = nullptr;
    }
    transfer->discardPartial();
  };
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping) break;
      for (auto& transfer : incoming) waiting.push_back(std::move(transfer));
      incoming.clear();
      cancels.swap(cancelled);
    }
    for (uint64_t id : cancels) {
      if (auto found = running.find(id); found != running.end()) {
        drop(found->second);
        running.erase(found);
      }
      for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if ((*it)->id != id) continue;
        waiting.erase(it);
        break;
      }
    }
    cancels.clear();
    while (running.size() < maxConcurrent && !waiting.empty()) {
      std::unique_ptr<Transfer> transfer = std::move(waiting.front());
      waiting.pop_front();
      if (!configure(*transfer) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        HttpResult result{transfer->id, false, 0, "cannot start the request", {}, transfer->request};
        drop(transfer);
        deliver(self, std::move(result));
        continue;
      }
      const uint64_t id = transfer->id;
      running.emplace(id, std::move(transfer));
    }
    int active = 0;
    curl_multi_perform(multi, &active);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* done = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
      const CURLcode code = message->data.result;
      auto found = running.find(done->id);
      HttpResult result = conclude(*done, code);
      drop(found->second);
      running.erase(found);
      deliver(self, std::move(result));
    }
    curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  for (auto& [id, transfer] : running) drop(transfer);
  for (auto& transfer : waiting) drop(transfer);
}

HttpClient::HttpClient(size_t maxConcurrent, TaskQueue& delivery) : shared_(std::make_shared<Shared>()) {
  std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  shared_->multi = curl_multi_init();
  shared_->maxConcurrent = maxConcurrent > 0 ? maxConcurrent : 1;
  shared_->delivery = &delivery;
  shared_->worker = std::thread([self = shared_] { self->run(self); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    shared_->live.clear();
    for (auto& transfer : shared_->incoming) transfer->discardPartial();
    shared_->incoming.clear();
  }
  curl_multi_wakeup(shared_->multi);
  shared_->worker.join();
  curl_multi_cleanup(shared_->multi);
  shared_->multi = nullptr;
}

uint64_t HttpClient::start(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  auto shared = std::make_shared<const HttpRequest>(std::move(request));
  transfer->request = shared;
  if (!shared->destinationPath.empty()) {
    transfer->temporaryPath =
        shared->temporaryPath.empty() ? shared->destinationPath + ".download" : shared->temporaryPath;
  }
  uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    id = shared_->nextId++;
    transfer->id = id;
    shared_->live.emplace(id, shared);
    if (isHttpAddress(shared->url)) shared_->incoming.push_back(std::move(transfer));
  }
  if (transfer) {
    // Refused before any traffic; reported later, like every other outcome.
    shared_->deliver(shared_, HttpResult{id, false, 0, "not an http or https address", {}, shared});
  } else {
    curl_multi_wakeup(shared_->multi);
  }
  return id;
}

bool HttpClient::cancel(uint64_t id) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->live.erase(id) == 0) return false;
    shared_->cancelled.push_back(id);
  }
  curl_multi_wakeup(shared_->multi);
  return true;
}

size_t HttpClient::cancelMatching(const std::string& key, const Value& value) {
  std::vector<uint64_t> matching;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    for (const auto& [id, request] : shared_->live) {
      auto found = request->userInfo.find(key);
      if (found != request->userInfo.end() && found->second == value) matching.push_back(id);
    }
  }
  size_t count = 0;
  for (uint64_t id : matching) count += cancel(id) ? 1 : 0;
  return count;
}

size_t HttpClient::unfinishedCount() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->live.size();
}

}  // namespace platform
