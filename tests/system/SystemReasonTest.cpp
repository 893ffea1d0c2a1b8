/*
 * Checks the reason text made from errno values: what systemReasonText shows, the fixed wording of
 * windowsStyleReason, and the text libcJapaneseReason takes from the C library. CLocale puts the
 * process into the C locale first, so the tests show that the reasons stay Japanese there.
 * Environment and locale belong to the whole process, so no other thread may use them meanwhile.
 */
#include "system/FileErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

namespace vorpel {
namespace {

bool holdsNonAscii(const std::string& text)
{
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xE6 is negative and would fail this
        // comparison without the cast.
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// The process as a user starts it with LANG=C or LC_ALL=C, restored afterwards.
class CLocale {
public:
    CLocale(const char* variable) : variable_(variable)
    {
        // Copied into a string, because the pointer from getenv need not outlive the unsetenv
        // calls below.
        if (const char* was = std::getenv(variable))
            saved_ = was;
        // LC_ALL outranks LC_MESSAGES and LANG, so an inherited one would hide a LANG=C set here.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            ::unsetenv(name);
        ::setenv(variable, "C", 1);
        std::setlocale(LC_ALL, "");
    }
    ~CLocale()
    {
        ::unsetenv(variable_);
        if (saved_)
            ::setenv(variable_, saved_->c_str(), 1);
        std::setlocale(LC_ALL, "C");
    }

private:
    const char* variable_;
    std::optional<std::string> saved_;
};

TEST(SystemReasonTest, underTheCLocale_reasonsAreJapaneseAndTellCausesApart)
{
    for (const char* variable : {"LANG", "LC_ALL"}) {
        SCOPED_TRACE(variable);
        const CLocale c(variable);
        std::set<std::string> seen;
        for (const int cause : {ENOENT, EACCES, ENOSPC, EIO, EROFS, ENOTDIR}) {
            const std::string reason = systemReasonText(cause);
            EXPECT_TRUE(holdsNonAscii(reason)) << cause << ": " << reason;
            EXPECT_NE(reason, std::strerror(cause)) << cause;
            seen.insert(reason);
        }
        // The set drops duplicates, so two causes sharing one text would leave fewer than 6.
        EXPECT_EQ(seen.size(), 6u);
    }
}

TEST(SystemReasonTest, withoutTheCLibrarysCatalogue_theWindowsWordingIsUsed)
{
    struct Case {
        int cause;
        const char* reason;
    };
    const Case cases[] = {
        {ENOENT, "指定されたファイルが見つかりません。"},
        {EACCES, "アクセスが拒否されました。"},
        {EPERM, "アクセスが拒否されました。"},
        {ENOSPC, "ディスクに十分な空き領域がありません。"},
        {EROFS, "メディアは書き込み禁止になっています。"},
        {EPIPE, "パイプを閉じています。"},
        {ENOTDIR, "指定されたパスが見つかりません。"},
        {EISDIR, "アクセスが拒否されました。"},
        {ELOOP, "ファイル名を解決できません。"},
        {ENAMETOOLONG, "ファイル名または拡張子が長すぎます。"},
        {EMFILE, "システムはファイルを開くことができません。"},
        {EBADF, "ハンドルが無効です。"},
        {ENOTSUP, "この要求はサポートされていません。"},
        {ECONNREFUSED, "対象のコンピューターによって拒否されたため、接続できませんでした。"},
        {ECONNRESET, "既存の接続はリモート ホストに強制的に切断されました。"},
        {12345, "システム エラー 12345 が発生しました。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsStyleReason(c.cause), c.reason) << c.cause;
}

TEST(SystemReasonTest, whereTheJapaneseLocaleIsInstalled_theCLibrarysTextIsUsed)
{
    // Fetched before the C locale is set, so the match below shows that the text does not hang on
    // the current locale.
    const std::optional<std::string> libc = libcJapaneseReason(ENOENT);
    if (!libc)
        GTEST_SKIP() << "no Japanese locale with the C library's catalogue on this machine";
    const CLocale c("LC_ALL");
    EXPECT_EQ(systemReasonText(ENOENT), *libc);
    EXPECT_TRUE(holdsNonAscii(*libc));
}

} // namespace
} // namespace vorpel
