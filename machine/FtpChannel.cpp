#include "machine/FtpChannel.h"

#include "machine/FtpChannelErrors.h"
#include "machine/FtpChannelUrl.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sys/select.h>
#include <unistd.h>

namespace vorpel {

namespace {

// libcurl's global state is set up once per process, whichever thread opens a channel first.
void setUpCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

Slist commands(std::initializer_list<std::string> lines)
{
    curl_slist* list = nullptr;
    for (const std::string& line : lines)
        list = curl_slist_append(list, line.c_str());
    return Slist(list);
}

bool holdsLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

// What one request reads from and writes to, and what the control answered last.
struct FtpChannel::Exchange {
    std::string_view upload;
    std::size_t uploaded = 0;
    std::string* download = nullptr;
    const ChannelProgress* progress = nullptr;
    std::uint64_t reported = 0;
    std::string replyLine;
    bool renames = false; // the upload's POSTQUOTE renames it
    // Nothing moved, neither a byte nor a reply, for this long: the control stopped answering.
    // libcurl's own low-speed limit averages over several seconds after a burst, so a stalled
    // upload would run past the profile's time by that much.
    std::chrono::steady_clock::duration stallLimit{};
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    bool stalled = false;

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* data)
    {
        auto& self = *static_cast<Exchange*>(data);
        const std::size_t length = std::min(size * count, self.upload.size() - self.uploaded);
        std::memcpy(buffer, self.upload.data() + self.uploaded, length);
        self.uploaded += length;
        return length;
    }

    static std::size_t write(char* bytes, std::size_t size, std::size_t count, void* data)
    {
        auto& self = *static_cast<Exchange*>(data);
        self.download->append(bytes, size * count);
        return size * count;
    }

    // libcurl hands an FTP channel's header function each reply line of the control.
    static std::size_t reply(char* bytes, std::size_t size, std::size_t count, void* data)
    {
        auto& self = *static_cast<Exchange*>(data);
        std::string_view line(bytes, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        if (!line.empty())
            self.replyLine.assign(line);
        self.lastMove = std::chrono::steady_clock::now();
        return size * count;
    }

    static int moved(void* data, curl_off_t, curl_off_t downloaded, curl_off_t,
                     curl_off_t uploaded)
    {
        auto& self = *static_cast<Exchange*>(data);
        const auto done = static_cast<std::uint64_t>(self.download != nullptr ? downloaded
                                                                              : uploaded);
        const auto now = std::chrono::steady_clock::now();
        // Anything but 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
        if (done == self.reported) {
            self.stalled = now - self.lastMove >= self.stallLimit;
            return self.stalled ? 1 : 0;
        }
        self.reported = done;
        self.lastMove = now;
        if (self.progress == nullptr || !*self.progress)
            return 0;
        return (*self.progress)(done) ? 0 : 1;
    }
};

FtpChannel::FtpChannel(const FtpSettings& settings, const ChannelCredentials& credentials)
    : settings_(settings), password_(credentials.password), netrcPath_(credentials.netrcPath),
      // A password given without a user is anonymous's; without either, the netrc names the
      // login or libcurl logs in as anonymous.
      login_(settings.user.empty() && credentials.password ? "anonymous" : settings.user)
{
}

FtpChannel::~FtpChannel()
{
    close();
}

std::string FtpChannel::destination() const
{
    return ftpDestination(settings_);
}

std::string FtpChannel::destinationOf(std::string_view name) const
{
    return destination() + "/" + std::string(name);
}

std::string FtpChannel::temporaryName()
{
    return ".vorpel-" + std::to_string(::getpid()) + "-" + std::to_string(++uploads_) + ".tmp";
}

CURL* FtpChannel::freshRequest(Exchange& exchange)
{
    setUpCurlOnce();
    if (!handle_)
        handle_.reset(curl_easy_init());
    if (!multi_)
        multi_.reset(curl_multi_init());
    CURL* handle = handle_.get();
    if (handle == nullptr || !multi_)
        return nullptr;
    // A reset forgets the last request's options but keeps the open connection.
    curl_easy_reset(handle);
    errorText_[0] = '\0';
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText_.data());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, settings_.tls ? "ftp,ftps" : "ftp");

    const long timeout = std::max(1, settings_.timeoutSeconds);
    exchange.stallLimit = std::chrono::seconds(timeout);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A data connection over which nothing moves for the profile's time ends too.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeout);

    // The password given, else the netrc's entry for the host (and the user, when one is
    // named), else anonymous: libcurl reads the netrc itself. The password goes to libcurl
    // alone, never into the URL, so no URL libcurl reports can hold it.
    if (password_) {
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password_->c_str());
    } else {
        curl_easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        if (!netrcPath_.empty())
            curl_easy_setopt(handle, CURLOPT_NETRC_FILE, netrcPath_.c_str());
    }

    if (!settings_.passive)
        curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
    if (settings_.tls) {
        // Everything in TLS or nothing at all: a control that does not answer AUTH TLS is a
        // failure, never a silent fall back to the clear.
        curl_easy_setopt(handle, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(handle, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        if (!settings_.caFile.empty())
            curl_easy_setopt(handle, CURLOPT_CAINFO, settings_.caFile.c_str());
    }

    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Exchange::reply);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Exchange::moved);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    if (exchange.download != nullptr) {
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Exchange::write);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    }
    return handle;
}

namespace {

// True when libcurl waits on no socket of the transfer: it has a step to take at once (such as
// connecting the data connection the control just named) but no event will come to wake it.
bool waitsOnNoSocket(CURLM* multi)
{
    fd_set reading;
    fd_set writing;
    fd_set exceptional;
    FD_ZERO(&reading);
    FD_ZERO(&writing);
    FD_ZERO(&exceptional);
    int highest = -1;
    return curl_multi_fdset(multi, &reading, &writing, &exceptional, &highest) == CURLM_OK &&
           highest == -1;
}

} // namespace

CURLcode FtpChannel::run()
{
    // libcurl's easy interface can sit for up to a second before it connects an FTP data
    // connection, waiting on no socket at all and with no timer set. The multi interface is
    // asked again at once while it waits on no socket (a few times in a row at most, so that a
    // transfer that truly waits on nothing cannot spin), and otherwise waited on for a few
    // milliseconds at most; sockets that become ready wake the wait sooner.
    constexpr int kLongestWaitMs = 2;
    constexpr int kMostStepsAtOnce = 8;
    CURLM* multi = multi_.get();
    CURL* handle = handle_.get();
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    int stepsAtOnce = 0;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0)
            break;
        if (stepsAtOnce < kMostStepsAtOnce && waitsOnNoSocket(multi)) {
            ++stepsAtOnce;
            continue;
        }
        stepsAtOnce = 0;
        if (curl_multi_poll(multi, nullptr, 0, kLongestWaitMs, nullptr) != CURLM_OK)
            break;
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            result = message->data.result;
    curl_multi_remove_handle(multi, handle);
    return result;
}

ChannelStatus FtpChannel::perform(Exchange& exchange, const std::string& doing)
{
    CURL* handle = handle_.get();
    exchange.lastMove = std::chrono::steady_clock::now();
    CURLcode code = run();
    if (code == CURLE_ABORTED_BY_CALLBACK && exchange.stalled)
        code = CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_OK) {
        connectionLost_ = false;
        return std::nullopt;
    }
    FtpFailure failure;
    failure.code = code;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &failure.replyCode);
    failure.replyLine = exchange.replyLine;
    // A stall ended by the progress function has libcurl's words for an abort in the buffer.
    failure.curlText = errorText_[0] != '\0' && !exchange.stalled ? errorText_.data()
                                                                  : curl_easy_strerror(code);
    failure.inPostQuote = exchange.renames && code == CURLE_QUOTE_ERROR;
    ChannelError error = ftpError(failure, {doing, settings_.timeoutSeconds, login_,
                                            password_.value_or(std::string())});
    if (ftpConnectionLost(error.kind))
        connectionLost_ = true;
    return error;
}

ChannelError FtpChannel::refusedName(const std::string& doing)
{
    return {ChannelErrorKind::Refused, doing + "ができませんでした: FTP の名前は空にできず、"
                                               "改行、NUL、「/」を含められません。"};
}

ChannelStatus FtpChannel::unusable(const std::string& doing) const
{
    if (!isFtpPlace(settings_))
        return ChannelError{ChannelErrorKind::Local,
                            doing + "ができませんでした: プロファイルの Host、Port、User、Folder "
                                    "のどれかが FTP で使えません。"};
    if (password_ && holdsLineBreakOrNul(*password_))
        return ChannelError{ChannelErrorKind::Login,
                            doing + "ができませんでした: パスワードに改行や NUL は使えません。"};
    return std::nullopt;
}

ChannelError FtpChannel::noLibcurl(const std::string& doing)
{
    return {ChannelErrorKind::Local, doing + "ができませんでした: libcurl を準備できません。"};
}

ChannelStatus FtpChannel::open()
{
    const std::string doing = destination() + " への接続";
    if (ChannelStatus failed = unusable(doing))
        return failed;
    Exchange exchange;
    CURL* handle = freshRequest(exchange);
    if (handle == nullptr)
        return noLibcurl(doing);
    // Logs in and changes to the folder, and nothing else: a wrong password or folder is
    // said here, before the first program.
    curl_easy_setopt(handle, CURLOPT_URL, ftpFolderUrl(settings_, login_).c_str());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    if (connectionLost_)
        curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    return perform(exchange, doing);
}

ChannelStatus FtpChannel::listNames(std::vector<std::string>& names)
{
    names.clear();
    const std::string doing = destination() + " の一覧の取得";
    if (ChannelStatus failed = unusable(doing))
        return failed;
    std::string listing;
    Exchange exchange;
    exchange.download = &listing;
    CURL* handle = freshRequest(exchange);
    if (handle == nullptr)
        return noLibcurl(doing);
    curl_easy_setopt(handle, CURLOPT_URL, ftpFolderUrl(settings_, login_).c_str());
    curl_easy_setopt(handle, CURLOPT_DIRLISTONLY, 1L);
    if (ChannelStatus failed = perform(exchange, doing))
        return failed;
    std::string_view rest = listing;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Some servers answer NLST with the folder in front of each name.
        if (const std::size_t slash = line.rfind('/'); slash != std::string_view::npos)
            line.remove_prefix(slash + 1);
        if (!line.empty() && line != "." && line != "..")
            names.emplace_back(line);
    }
    return std::nullopt;
}

ChannelStatus FtpChannel::put(const std::string& name, std::string_view bytes,
                              const ChannelProgress& progress)
{
    const std::string doing = "「" + name + "」の " + destination() + " への送信";
    if (!isFtpName(name))
        return refusedName(doing);
    if (ChannelStatus failed = unusable(doing))
        return failed;
    const std::string target = settings_.rename ? temporaryName() : name;
    Exchange exchange;
    exchange.upload = bytes;
    exchange.progress = &progress;
    exchange.renames = settings_.rename;
    CURL* handle = freshRequest(exchange);
    if (handle == nullptr)
        return noLibcurl(doing);
    curl_easy_setopt(handle, CURLOPT_URL, ftpFileUrl(settings_, login_, target).c_str());
    curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle, CURLOPT_READFUNCTION, &Exchange::read);
    curl_easy_setopt(handle, CURLOPT_READDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    // RNFR and RNTO take the names as the arguments of commands, not as URL parts: isFtpName
    // above has refused CR, LF and NUL, so neither name can end its command and start another.
    // libcurl sends them after the upload, in the folder the upload went to.
    const Slist rename = settings_.rename
        ? commands({"RNFR " + target, "RNTO " + name})
        : Slist();
    if (rename)
        curl_easy_setopt(handle, CURLOPT_POSTQUOTE, rename.get());
    lastPut_.clear();
    ChannelStatus status = perform(exchange, doing);
    if (status && settings_.rename && !ftpConnectionLost(status->kind))
        removeQuietly(target);
    if (!status)
        lastPut_ = name;
    return status;
}

void FtpChannel::removeQuietly(const std::string& temporary)
{
    Exchange exchange;
    CURL* handle = freshRequest(exchange);
    if (handle == nullptr)
        return;
    const Slist remove = commands({"DELE " + temporary});
    curl_easy_setopt(handle, CURLOPT_URL, ftpFolderUrl(settings_, login_).c_str());
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTQUOTE, remove.get());
    // A temporary name the control never created cannot be removed either: nothing to say.
    run();
}

ChannelStatus FtpChannel::get(const std::string& name, std::string& bytes,
                              const ChannelProgress& progress)
{
    bytes.clear();
    const std::string doing = "「" + name + "」の " + destination() + " からの受信";
    if (!isFtpName(name))
        return refusedName(doing);
    if (ChannelStatus failed = unusable(doing))
        return failed;
    Exchange exchange;
    exchange.download = &bytes;
    exchange.progress = &progress;
    CURL* handle = freshRequest(exchange);
    if (handle == nullptr)
        return noLibcurl(doing);
    curl_easy_setopt(handle, CURLOPT_URL, ftpFileUrl(settings_, login_, name).c_str());
    // The program just put is read back to be compared whole with the bytes sent: asking its
    // size first (SIZE) would add a round trip and prove nothing more. Any other program keeps
    // the check that it came whole.
    if (name == lastPut_)
        curl_easy_setopt(handle, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    ChannelStatus status = perform(exchange, doing);
    if (status)
        bytes.clear();
    return status;
}

void FtpChannel::close()
{
    // The multi handle's cleanup sends QUIT over the connection it still holds.
    handle_.reset();
    multi_.reset();
}

} // namespace vorpel
