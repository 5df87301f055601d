// The interface panel "self": the script's way to its own interface (title,
// reply, start parameters, restart and update, closing), to the request
// channel (sign-in, sign-out, requests, friends), the voice recorder and the
// client update. Every member is handled for the interface that registered
// it, whichever panel the script calls it on.
#pragma once

#include "scripthost/api/api_registrar.h"

#include <string>

namespace qv {

class AudioApi;
class ConfigApi;
class IScriptServices;
class IScriptSession;
class RosterApi;
class TCustomInterf;
class UserInfoApi;

// The other parts of the API whose objects "self" hands out.
struct SelfParts {
    const AudioApi& audio;
    const ConfigApi& config;
    const UserInfoApi& user;
    RosterApi& roster;
};

class SelfApi {
public:
    SelfApi(TCustomInterf& interf, IScriptServices* services, IScriptSession* session, SelfParts parts);
    void bind(ApiBindings& bindings) const;
    // The members the main interface and the dialogs add after the base ones.
    void bindMainMembers(ApiBindings& bindings) const;
    void bindDialogMembers(ApiBindings& bindings) const;

private:
    void bindSession(ApiBindings& b) const;
    void bindRequests(ApiBindings& b) const;
    void bindInterface(ApiBindings& b) const;
    void bindProperties(ApiBindings& b) const;
    void bindEvents(ApiBindings& b) const;
    // The phrase the stored passwords are kept under.
    std::string passPhrase() const;

    TCustomInterf& m_interf;
    IScriptServices* m_services;
    IScriptSession* m_session;
    SelfParts m_parts;
};

} // namespace qv
