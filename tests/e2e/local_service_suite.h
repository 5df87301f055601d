// One local service for every test of a suite, and the demo users' ways of
// talking to its tables. The service starts before the suite's first test and
// stops after its last; a test fails at once, naming the step, when it did not
// start. Requests and pushes that do not come name the step a user would be
// stuck at and carry the service's log.
#pragma once

#include "demo_user.h"
#include "local_service.h"

#include "core/funcs_text.h"
#include "core/userinfo.h"
#include "scripthost/interfaces/interface_package.h"
#include "service/request/request_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// The text's lines that are not empty.
inline std::vector<std::string> nonEmptyLines(const std::string& text)
{
    std::vector<std::string> result;
    for (std::string& line : splitLines(text))
        if (!line.empty())
            result.push_back(line);
    return result;
}

// A user record as a client sends it; the names are the demo account's unless
// the test claims others.
inline std::string demoRecord(std::uint32_t id, const std::string& name, const std::string& nick, bool viewerOnly)
{
    TUserInfo user("en");
    user.ID = id;
    user.name = name;
    user.NickName = nick;
    user.FirstName = nick;
    user.LastName = "Demo";
    user.SetViewerOnly(viewerOnly);
    return user.SaveToString();
}

class LocalServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service = new LocalService;
        startProblem = service->start();
    }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
        startProblem.clear();
    }

    // A suite's own SetUp begins with ASSERT_TRUE(serviceStarted()).
    void SetUp() override { ASSERT_TRUE(serviceStarted()); }
    static ::testing::AssertionResult serviceStarted()
    {
        if (service && startProblem.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << stuckAt("starting the local service") << startProblem;
    }

    // A demo user signed in; none, with a failure that says why, when it cannot.
    static std::unique_ptr<DemoUser> signedIn(const std::string& name)
    {
        const auto accounts = service->accounts();
        const auto account = accounts.find(name);
        if (account == accounts.end()) {
            ADD_FAILURE() << stuckAt("finding the demo account " + name) << service->log();
            return nullptr;
        }
        auto user = std::make_unique<DemoUser>(service->settings(), name, account->second);
        if (!user->signIn()) {
            ADD_FAILURE() << stuckAt("signing in as " + name) << user->errors() << service->log();
            return nullptr;
        }
        return user;
    }

    // The lines of a request's reply outside any package it carries.
    static std::vector<std::string> replyLines(DemoUser& user, const std::string& module, const std::string& action,
                                               const std::vector<std::string>& params)
    {
        const std::optional<std::string> body = user.request(module, action, params);
        if (!body) {
            ADD_FAILURE() << stuckAt("waiting for the reply to " + action) << service->log();
            return {"(no reply)"};
        }
        ContentDescriptor content;
        return nonEmptyLines(ParsePackageText(*body, content).reply);
    }

    // The lines of the user's next push.
    static std::vector<std::string> pushLines(DemoUser& user, const std::string& step)
    {
        const std::optional<std::string> text = user.nextPush();
        if (!text) {
            ADD_FAILURE() << stuckAt(step) << service->log();
            return {};
        }
        return nonEmptyLines(*text);
    }

    inline static LocalService* service = nullptr;
    inline static std::string startProblem;
};

} // namespace qv::test
