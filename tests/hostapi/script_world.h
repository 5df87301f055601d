// A main interface whose script runs against the whole host API over the real
// objects: the recording fakes of the application's roles, a request channel
// and the application's services of ApiWorld.
#pragma once

#include "fake_script_services.h"
#include "fakes/interface_world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// A package as the service sends it: the files, each with its line count.
inline std::string interfacePackage(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string text = "hi\r\n[INTERF_BEGIN]\r\n";
    for (const auto& [name, content] : files) {
        const auto lines = splitLines(content);
        text += name + "=" + std::to_string(lines.size()) + "\r\n";
        for (const auto& line : lines)
            text += line + "\r\n";
    }
    return text + "[INTERF_END]";
}

inline std::string interfacePackage(const std::string& script)
{
    return interfacePackage({{"main.pas", script}});
}

// The error reports shown: the place line and the message line.
inline std::vector<std::string> shownErrors(const std::vector<MessageBoxRequest>& messages)
{
    std::vector<std::string> texts;
    for (const auto& m : messages)
        if (m.type == TMessageType::mtError) {
            const auto lines = splitLines(m.text);
            texts.push_back(lines.at(0) + (lines.size() > 1 ? " | " + lines[1] : std::string()));
        }
    return texts;
}

struct ScriptWorld : PumpedWorld {
    FakeServices services;

    void SetUp() override
    {
        host.factory.realEngine = true;
        context.services = &services;
        context.session = &services;
        PumpedWorld::SetUp();
    }
    void runMain(const std::string& script)
    {
        std::string text = interfacePackage(script);
        main->ParsePackage(text);
        ASSERT_TRUE(pumpUntil(*main, InterfaceState::Running))
            << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
        request->ProcessQueues();
    }
    engine::TfsScript& script() { return *main->program().engineScript(); }
    std::vector<std::string> errors() const { return shownErrors(host.windows.messages); }
};

} // namespace qv::test
