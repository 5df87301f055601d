// The host API of one interface, registered into its program in the fixed
// order: types and constants (then the interface's strings), the global
// functions, the user record, configuration, sounds, images, language,
// notifications, speech, controls, drawing surfaces (for interfaces with a
// board or cards), menus, the friends list and last "self". The interface
// owns this object; a new start makes a new one, so every handle a script
// held before is freed with the old program.
#pragma once

#include "scripthost/api/api_registrar.h"

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class AudioApi;
class ConfigApi;
class ControlsApi;
class IScriptServices;
class IScriptSession;
class ImagesApi;
class LangApi;
class RosterApi;
class SpeechApi;
class TAudioManager;
class TCustomInterf;
class TImageManager;
class TLangStrings;
class TPainter;
class UserInfoApi;

class InterfaceApi {
public:
    InterfaceApi(TCustomInterf& interf, engine::TfsScript& script, IScriptServices* services, IScriptSession* session,
                 TAudioManager* audio, TImageManager* images);
    ~InterfaceApi();
    InterfaceApi(const InterfaceApi&) = delete;
    InterfaceApi& operator=(const InterfaceApi&) = delete;

    // Types and constants; the interface's strings come right after.
    void registerTypes();
    // Functions through speech, then the controls.
    void registerServices();
    void registerControls();
    // Surfaces, board and cards, for the interfaces that use them.
    void registerDrawing(bool board, bool cards);
    void registerMenusAndRoster();
    // "self"; the kinds of interface add their parts after it.
    void registerSelf();
    void registerPart(std::string_view name);

    ApiRegistrar& registrar() { return m_registrar; }
    ApiBindings& bindings() { return m_bindings; }
    // The configuration's binder, which serves other managers' sections too.
    ConfigApi& config() { return *m_config; }
    // A binder of a higher layer (a table game's) that lives as long as this
    // API and goes before the binders above.
    void keep(std::shared_ptr<void> binder) { m_kept.push_back(std::move(binder)); }

private:
    TCustomInterf& m_interf;
    IScriptServices* m_services;
    IScriptSession* m_session;
    ApiRegistrar m_registrar;
    ApiBindings m_bindings;
    std::unique_ptr<TPainter> m_ownPainter;
    std::unique_ptr<TLangStrings> m_strings;
    std::unique_ptr<AudioApi> m_audio;
    std::unique_ptr<ConfigApi> m_config;
    std::unique_ptr<ImagesApi> m_images;
    std::unique_ptr<LangApi> m_lang;
    std::unique_ptr<SpeechApi> m_speech;
    std::unique_ptr<UserInfoApi> m_user;
    std::unique_ptr<ControlsApi> m_controls;
    std::unique_ptr<RosterApi> m_roster;
    // Last, so that it goes first while the binders above still live.
    std::vector<std::shared_ptr<void>> m_kept;
};

} // namespace qv
