#pragma once
// A control's own FTP server, reached through libcurl (FTP, or FTPS with explicit TLS): one
// libcurl handle for the whole run, so that every listing, upload and download goes over the
// one control connection libcurl keeps open, and the run logs in once. Each program is
// uploaded under a temporary name and renamed when complete, so that a broken transfer never
// leaves half a program under its real name; a control that cannot rename gets it under its
// name directly (FtpSettings::rename false).
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"

#include <array>
#include <cstdint>
#include <curl/curl.h>
#include <memory>
#include <optional>
#include <string>

namespace vorpel {

class FtpChannel : public MachineChannel {
public:
    FtpChannel(const FtpSettings& settings, const ChannelCredentials& credentials);
    ~FtpChannel() override;
    FtpChannel(const FtpChannel&) = delete;
    FtpChannel& operator=(const FtpChannel&) = delete;

    std::string destinationOf(std::string_view name) const override;
    std::string destination() const override;

    ChannelStatus open() override;
    ChannelStatus listNames(std::vector<std::string>& names) override;
    ChannelStatus put(const std::string& name, std::string_view bytes,
                      const ChannelProgress& progress) override;
    ChannelStatus get(const std::string& name, std::string& bytes,
                      const ChannelProgress& progress) override;
    void close() override;

    // The name a program is uploaded under before it is renamed: hidden, this process's own,
    // new for each upload.
    std::string temporaryName();

private:
    struct Exchange;
    struct HandleDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct MultiDeleter {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };

    // The run's handle with the run's options and none of the last request's.
    CURL* freshRequest(Exchange& exchange);
    ChannelStatus perform(Exchange& exchange, const std::string& doing);
    // Runs the handle's request to its end.
    CURLcode run();
    // What keeps the profile's place or the password from any request, before libcurl sees it.
    ChannelStatus unusable(const std::string& doing) const;
    static ChannelError noLibcurl(const std::string& doing);
    static ChannelError refusedName(const std::string& doing);
    // Removes what a failed upload left under its temporary name, as far as the connection
    // still allows; the failure said is the upload's.
    void removeQuietly(const std::string& temporary);

    FtpSettings settings_;
    std::optional<std::string> password_;
    std::string netrcPath_;
    std::string login_; // the user the URLs name
    // The request's handle, and the multi handle that runs it and keeps the connection
    // between requests (closed with it).
    std::unique_ptr<CURL, HandleDeleter> handle_;
    std::unique_ptr<CURLM, MultiDeleter> multi_;
    std::array<char, CURL_ERROR_SIZE> errorText_{};
    bool connectionLost_ = false;
    std::uint64_t uploads_ = 0;
    std::string lastPut_; // the name of the program put last, whole

};

} // namespace vorpel
