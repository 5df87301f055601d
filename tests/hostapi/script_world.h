// A main interface whose script runs against the whole host API over the real
// objects: the recording fakes of the application's roles, a request channel
// and the application's services of ApiWorld.
#pragma once

#include "fake_script_services.h"
#include "fakes/interface_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {

inline std::string interfacePackage(const std::string& script)
{
    const auto lines = splitLines(script);
    std::string text = "hi\r\n[INTERF_BEGIN]\r\nmain.pas=" + std::to_string(lines.size()) + "\r\n";
    for (const auto& line : lines)
        text += line + "\r\n";
    return text + "[INTERF_END]";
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
    engine::TfsScript& script() { return *main->Script->engineScript(); }
    // The error reports shown: the place line and the message line.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> texts;
        for (const auto& m : host.windows.messages)
            if (m.type == TMessageType::mtError) {
                const auto lines = splitLines(m.text);
                texts.push_back(lines.at(0) + (lines.size() > 1 ? " | " + lines[1] : std::string()));
            }
        return texts;
    }
};

} // namespace qv::test
