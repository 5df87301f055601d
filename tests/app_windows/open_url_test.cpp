/*
 * Checks how OpenUrl chooses between handing an address straight to the browser and first asking
 * the service for a signed address. The first test runs a table of addresses and online flags and
 * records which of the two paths each one takes. The second test keeps the reply callback from the
 * token request and feeds it replies by hand, so it can see which replies reach the browser.
 */
#include "app/open_url.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Browser {
    std::vector<std::string> opened;
    LaunchFn fn()
    {
        // The launch always reports success, so OpenUrl's result depends only on its own choices.
        return [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
};

} // namespace

TEST(OpenUrl, ServicePagesAreSignedOnlyWhileOnline)
{
    struct Case {
        const char* name;
        std::string url;
        bool callerOnline, sessionOnline;
        std::string asked;  // the query sent for a token, "" when none
        std::string opened; // what the browser got at once
    };
    const std::string site = "https://qv.test";
    const Case cases[] = {
        {"service page, online", site + "/index.php?p=profile&id=7", true, true, "p=profile&id=7", ""},
        {"another site", "https://example.org/index.php?p=1", true, true, "", "https://example.org/index.php?p=1"},
        {"service page, offline", site + "/index.php?p=1", true, false, "", site + "/index.php?p=1"},
        {"caller not online", site + "/index.php?p=1", false, true, "", site + "/index.php?p=1"},
        {"service site, other path", site + "/contact-us", true, true, "", site + "/contact-us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Browser browser;
        std::vector<std::string> asked;
        // Fields in order: the service's site, the caller's and the session's online flags, the
        // token request, which records the query and accepts it, and the launcher.
        OpenUrlContext context{site, c.callerOnline, c.sessionOnline,
                               [&](const std::string& query, TReqResultEvent) {
                                   asked.push_back(query);
                                   return true;
                               },
                               browser.fn()};
        // True even when only a token was asked for and nothing has been opened yet.
        EXPECT_TRUE(OpenUrl(c.url, context));
        // A signed request sends only the query part of the page address, for example
        // p=profile&id=7.
        EXPECT_EQ(asked, c.asked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.asked});
        EXPECT_EQ(browser.opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
}

TEST(OpenUrl, TheSignedAddressOpensOnlyOnTheServiceSite)
{
    const std::string site = "https://qv.test";
    Browser browser;
    // Holds the reply callback so the test can feed it replies in sequence.
    TReqResultEvent result;
    OpenUrlContext context{site, true, true,
                           [&](const std::string&, TReqResultEvent r) {
                               result = std::move(r);
                               return true;
                           },
                           browser.fn()};
    ASSERT_TRUE(OpenUrl(site + "/index.php?p=1", context));
    result(TReqStatus::rsSend, "mwnd/qv/getauthtoken", "interf");
    // The send notice and a failure open nothing.
    result(TReqStatus::rsFail, "mwnd/qv/getauthtoken", "");
    EXPECT_TRUE(browser.opened.empty());
    result(TReqStatus::rsReply, "mwnd/qv/getauthtoken", "https://evil.test/?t=secret");
    // Its host begins with the service's host name but is a different host, so it is refused like
    // any other site.
    result(TReqStatus::rsReply, "mwnd/qv/getauthtoken", "https://qv.test.evil.test/?t=secret");
    EXPECT_TRUE(browser.opened.empty()) << "the token must not leave the service's site";
    // The trailing carriage return and line feed are removed before the address is opened.
    result(TReqStatus::rsReply, "mwnd/qv/getauthtoken", "https://qv.test/index.php?p=1&t=abc\r\n");
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://qv.test/index.php?p=1&t=abc"});
}
