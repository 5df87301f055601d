// The interface's side of the host API: the registration steps in their
// order, the interface's own sounds and images, and the script's message box.
#include "audio/audio_manager.h"
#include "core/init_params.h"
#include "core/log.h"
#include "engine/script.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/api/script_events.h"
#include "scripthost/api/script_services.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/drawing/image_manager.h"
#include "scripthost/interfaces/custom_interf.h"

#include <filesystem>

namespace qv {

// The interface's sounds play at the volume the user chose for qv's own.
double TCustomInterf::outputVolume() const
{
    // Each link of the chain may be missing (no services, no config, no init section or no such
    // parameter), and any gap gives DefaultOutputVolume instead of failing.
    TConfigManager* config = m_context.services ? m_context.services->appConfig() : nullptr;
    const TConfigSection* init = config ? config->FindSection(InitSectionName) : nullptr;
    const TConfigParam* volume = init ? init->FindParam("audiodevice_out_volume") : nullptr;
    return volume ? volume->AsFloat() : DefaultOutputVolume;
}

// A downloaded interface (and "activate") finds its sounds and images in its
// content folder; the other built-in ones play no package's sounds.
void TCustomInterf::prepareMedia()
{
    AudioOutput* output = m_context.services ? m_context.services->audioOutput() : nullptr;
    // The audio manager is made only once, and only when the services offer an audio output; later
    // calls keep it with the volume it was first given.
    if (!m_audio && output) {
        m_audio = std::make_unique<TAudioManager>(*output);
        m_audio->SetVolume(outputVolume());
    }
    // The image manager is made whether or not there is audio, so m_images is set when this
    // returns.
    if (!m_images)
        m_images = std::make_unique<TImageManager>(ticks());
    // An interface that is not online has its audio folder cleared and its image path left as it
    // was.
    if (!m_online) {
        if (m_audio)
            m_audio->ClearFolder();
        return;
    }
    const std::filesystem::path content = ContentFolder();
    // Each takes its folder only when it exists.
    if (m_audio)
        m_audio->SetFolder((content / "snd").string());
    m_images->SetPath((content / "img").string());
}

// The order matters: types come before the language constants, services and controls before the
// root panel is created, drawing after that panel, and menus and the roster after the menu exists.
void TCustomInterf::registerHostApi()
{
    engine::TfsScript* script = m_script->engineScript();
    prepareMedia();
    // The old API is dropped first, so that when there is no engine script m_api stays null; only
    // the constants, root panel and menu are then made.
    m_api.reset();
    if (script) {
        m_api = std::make_unique<InterfaceApi>(*this, *script, m_context.services, m_context.session, m_audio.get(),
                                               m_images.get());
        m_api->registerTypes();
    }
    registerLngConstants();
    if (m_api) {
        m_api->registerServices();
        m_api->registerControls();
    }
    createRootPanel();
    if (m_api)
        m_api->registerDrawing(m_usesBoard, m_usesCards);
    createMenu();
    if (m_api)
        m_api->registerMenusAndRoster();
}

void TCustomInterf::RegisterSelf()
{
    // Does nothing until registerHostApi has made an API; the root panel, or nil when there is
    // none, is bound as "self" before registerSelf runs.
    if (!m_api)
        return;
    TSelf* panel = rootPanel();
    m_api->bindings().object("self", panel ? panel->scriptValue() : engine::Variant::nil());
    m_api->registerSelf();
}

void TCustomInterf::ShowErrorText(std::string_view key, const std::string& detail)
{
    std::string text = speech().lang(key);
    // Only the first "%s" is replaced, e.g. "Cannot load %s" with detail "a.wav" gives "Cannot
    // load a.wav"; the box is queued with one closing button.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, detail);
    windows().queueMessage({this, std::move(text), {speech().lang("_app_close")}, TMessageType::mtError, {}, {}});
}

std::uint32_t TCustomInterf::ShowScriptMessage(ScriptMessageBox box)
{
    MessageBoxRequest request;
    request.owner = this;
    request.text = std::move(box.text);
    request.buttons = std::move(box.buttons);
    // Types outside 0..2 fall back to ordinal 0, e.g. type 5 gives TMessageType 0.
    request.type = static_cast<TMessageType>(box.type >= 0 && box.type <= 2 ? box.type : 0);
    request.title = std::move(box.title);
    if (engine::TfsScript* script = m_script->engineScript()) {
        EventHandler handler;
        try {
            handler = BindScriptEvent(*script, box.resultProcedure, "Sender: TObject; Button: Byte");
        } catch (const TScriptError& e) {
            throw TScriptRaise(e.what()); // before any box: the script's call fails
        }
        // With no handler bound, request.result stays unset and the box answers no one.
        if (handler)
            request.result = [handler](int button) {
                // The result procedure gets a nil Sender and the chosen button's index as its
                // Byte; a failure in it is only logged.
                EventArgs args{static_cast<TScriptObject*>(nullptr), static_cast<std::int32_t>(button)};
                try {
                    handler(args);
                } catch (const std::exception& e) {
                    writeLog(std::string("A message box's result procedure failed: ") + e.what());
                }
            };
    }
    // The identifier windows() gives for the box is what the script's ShowMessage returns.
    return windows().showMessage(std::move(request));
}

} // namespace qv
