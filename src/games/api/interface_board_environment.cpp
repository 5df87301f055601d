/*
 * Implements the board environment over one interface and the application's script services. Text
 * comes first from the interface's own strings, then from the language. Speech, beep and the
 * "init" settings go through the services. Sounds and deferred clicks go through the interface. A
 * null services pointer is tolerated everywhere: reads return their fallback and actions do
 * nothing.
 */
#include "games/api/interface_board_environment.h"

#include "audio/audio_manager.h"
#include "audio/talker.h"
#include "core/config_manager.h"
#include "core/lang.h"
#include "games/state/game.h"
#include "games/table/tgam_interf.h"
#include "scripthost/api/script_services.h"
#include "scripthost/interfaces/custom_interf.h"

namespace qv {

namespace {

// Looks up a parameter in the application's "init" section. A missing services object,
// configuration, section or parameter yields null, so callers fall back.
const TConfigParam* initParam(IScriptServices* services, std::string_view name)
{
    TConfigManager* config = services ? services->appConfig() : nullptr;
    TConfigSection* init = config ? config->FindSection("init") : nullptr;
    return init ? init->FindParam(name) : nullptr;
}

} // namespace

std::string InterfaceBoardEnvironment::langText(std::string_view key)
{
    // The interface's own string wins over the language table. With neither available, the key
    // itself is returned as the text.
    if (const std::string* own = m_interf.InterfaceString(key))
        return *own;
    TLang* lang = m_services ? m_services->language() : nullptr;
    return lang ? lang->get(key) : std::string(key);
}

void InterfaceBoardEnvironment::speak(const std::string& text, bool interrupt, int speechMode)
{
    if (TSpeech* speech = m_services ? m_services->speech() : nullptr)
        speech->Text(text, interrupt, speechMode);
}

void InterfaceBoardEnvironment::echo(const std::string& text, bool interrupt)
{
    if (TSpeech* speech = m_services ? m_services->speech() : nullptr)
        speech->Text(text, interrupt);
}

std::string InterfaceBoardEnvironment::ownerTitle()
{
    return m_interf.title();
}

void InterfaceBoardEnvironment::playSound(std::string_view name)
{
    if (TAudioManager* audio = m_interf.audioManager())
        audio->GetSound(std::string(name))->Play(true);
}

void InterfaceBoardEnvironment::beep()
{
    if (m_services)
        m_services->beep();
}

void InterfaceBoardEnvironment::postClick(std::function<void()> click)
{
    m_interf.PostClick(std::move(click));
}

bool InterfaceBoardEnvironment::initBool(std::string_view name, bool fallback)
{
    const TConfigParam* param = initParam(m_services, name);
    if (!param)
        return fallback;
    // A string counts as true only when it is "1", "true" or "True". Any other stored type is true
    // when it differs from that type's default value, so an int 0 reads false and 5 reads true.
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v == "1" || v == "true" || v == "True";
            else
                return v != T{};
        },
        param->Value());
}

int InterfaceBoardEnvironment::initInt(std::string_view name, int fallback)
{
    const TConfigParam* param = initParam(m_services, name);
    if (!param)
        return fallback;
    // A string value is never parsed as a number here. For example, a stored "7" gives the
    // fallback, not 7.
    return std::visit(
        [fallback](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return fallback;
            else
                return static_cast<int>(v);
        },
        param->Value());
}

void InterfaceBoardEnvironment::setInitBool(std::string_view name, bool value)
{
    TConfigManager* config = m_services ? m_services->appConfig() : nullptr;
    if (!config)
        return;
    TConfigSection& init = config->Sections("init");
    // A parameter not yet present is registered locally with the value, and no SetParam follows.
    if (!init.paramExists(name)) {
        init.RegisterLocalParam(name, cpBool, value);
        return;
    }
    // Reading with !value as the fallback turns any unreadable or different stored value into a
    // write. An equal value is not written again.
    if (initBool(name, !value) != value)
        init.SetParam(name, value);
}

TConfigSection* InterfaceBoardEnvironment::configSection(const std::string& section)
{
    // A table game keeps its boards' sections in the game's own configuration.
    if (auto* table = dynamic_cast<TTableGameInterf*>(&m_interf))
        return table->Game ? &table->Game->Sections(section) : nullptr;
    // Other interfaces keep their boards' sections in the application's configuration, under the
    // interface's name, an underscore and the section name.
    TConfigManager* config = m_services ? m_services->appConfig() : nullptr;
    return config ? &config->Sections(m_interf.name() + "_" + section) : nullptr;
}

} // namespace qv
