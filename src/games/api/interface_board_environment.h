// The board environment of one interface: its strings and the language, the
// application's speech, beep and settings, the interface's sounds, its
// deferred click and the configuration sections of its boards.
#pragma once

#include "games/board/board_environment.h"

namespace qv {

class IScriptServices;
class TCustomInterf;

class InterfaceBoardEnvironment final : public BoardEnvironment {
public:
    InterfaceBoardEnvironment(TCustomInterf& interf, IScriptServices* services)
        : m_interf(interf)
        , m_services(services)
    { }

    std::string langText(std::string_view key) override;
    void speak(const std::string& text, bool interrupt, int speechMode) override;
    void echo(const std::string& text, bool interrupt) override;
    std::string ownerTitle() override;
    void playSound(std::string_view name) override;
    void beep() override;
    void postClick(std::function<void()> click) override;
    bool initBool(std::string_view name, bool fallback) override;
    int initInt(std::string_view name, int fallback) override;
    void setInitBool(std::string_view name, bool value) override;
    TConfigSection* configSection(const std::string& section) override;

private:
    TCustomInterf& m_interf;
    IScriptServices* m_services;
};

} // namespace qv
