#include "games/api/interface_card_binding.h"

#include "audio/audio_manager.h"
#include "audio/talker.h"
#include "core/config_manager.h"
#include "core/lang.h"
#include "games/api/cards_api.h"
#include "games/board/board_environment.h"
#include "games/cards/ported_card_environment.h"
#include "games/state/game.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_services.h"
#include "scripthost/interfaces/custom_interf.h"

namespace qv {

namespace {

void play(TAudioManager *sounds, std::string_view name)
{
    if (!sounds)
        return;
    if (const auto sound = sounds->GetSound(std::string(name)))
        sound->Play(true);
}

TConfigParam *initParam(IScriptServices *services, std::string_view name)
{
    TConfigManager *config = services ? services->appConfig() : nullptr;
    TConfigSection *init = config ? config->FindSection("init") : nullptr;
    return init ? init->FindParam(name) : nullptr;
}

// The board's view of the interface: its texts, the user's speech and settings,
// its sounds and the request pump's deferred click.
class InterfaceBoardEnvironment final : public BoardEnvironment {
public:
    InterfaceBoardEnvironment(TCustomInterf &interf, IScriptServices *services)
        : m_interf(interf), m_services(services)
    {
    }

    std::string langText(std::string_view key) override
    {
        return m_interf.lookupCaption(std::string(key));
    }
    void speak(const std::string &text, bool interrupt, int speechMode) override
    {
        if (TSpeech *speech = m_services ? m_services->speech() : nullptr)
            speech->Text(text, interrupt, speechMode);
    }
    void playSound(std::string_view name) override { play(m_interf.audioManager(), name); }
    void beep() override
    {
        if (m_services)
            m_services->beep();
    }
    void postClick(std::function<void()> click) override
    {
        m_interf.PendingClick = std::move(click);
    }
    bool initBool(std::string_view name, bool fallback) override
    {
        const TConfigParam *param = initParam(m_services, name);
        return param ? param->AsBool() : fallback;
    }
    int initInt(std::string_view name, int fallback) override
    {
        const TConfigParam *param = initParam(m_services, name);
        return param ? param->AsInt() : fallback;
    }
    void setInitBool(std::string_view name, bool value) override
    {
        if (TConfigParam *param = initParam(m_services, name))
            param->SetValue(TConfigValue(value));
    }
    TConfigSection *configSection(const std::string &section) override
    {
        TConfigManager *config = m_services ? m_services->appConfig() : nullptr;
        return config ? &config->Sections(m_interf.Name + "_" + section) : nullptr;
    }

private:
    // The interface owns the host API that owns this environment.
    TCustomInterf &m_interf;
    IScriptServices *m_services;
};

} // namespace

void BindInterfaceCardClasses(TCustomInterf &interf, InterfaceApi &api, IScriptServices *services,
                              std::function<TGame *()> game)
{
    // The bindings live in the interface's host API, which the interface owns.
    TCustomInterf *owner = &interf;
    CardEnvironmentPorts ports;
    ports.game = game;
    ports.isTableGame = [owner] { return owner->isTableGame(); };
    ports.gameStarted = [game] {
        const TGame *g = game ? game() : nullptr;
        return g && g->GetStarted();
    };
    ports.langNumber = [services](std::string_view key, std::int64_t n) {
        const TLang *lang = services ? services->language() : nullptr;
        return lang ? lang->GetNumDecl(key, 0, n) : std::to_string(n);
    };
    ports.images = [owner] { return owner->imageManager(); };
    // The interface's sounds fall back to the program's own of the same name.
    ports.appSound = [owner](std::string_view name) { play(owner->audioManager(), name); };
    ports.mainSound = ports.appSound;
    CardsApiPorts cards;
    cards.host = &interf;
    cards.config = &api.config();
    cards.board = std::make_shared<InterfaceBoardEnvironment>(interf, services);
    cards.cards = std::make_shared<PortedCardEnvironment>(std::move(ports));
    cards.adopt = [owner](std::unique_ptr<TScriptObject> object) {
        engine::Variant value = object->scriptValue();
        owner->registry().add(owner->UniqueName(), std::move(object));
        return value;
    };
    CardsApi(std::move(cards)).bind(api.bindings());
}

} // namespace qv
