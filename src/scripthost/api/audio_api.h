// The script object "Audio": the interface's own audio manager and its sounds.
// A sound a script holds is a valid handle until the manager lets it go (idle
// purge, Clear); after that the handle reads as freed.
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <map>
#include <memory>

namespace qv {

class TAudioManager;
class TSound;

class AudioApi {
public:
    // Without a manager "Audio" is nil.
    explicit AudioApi(TAudioManager* manager);
    ~AudioApi();
    AudioApi(const AudioApi&) = delete;
    AudioApi& operator=(const AudioApi&) = delete;

    void bind(ApiBindings& bindings);

    // The handle of a sound, made on its first hand-over to the script.
    engine::Variant soundValue(const std::shared_ptr<TSound>& sound);
    engine::Variant managerValue() const;
    TAudioManager* manager() const { return m_manager; }

private:
    struct Held {
        std::shared_ptr<TSound> sound;
        std::unique_ptr<engine::ObjectAnchor> anchor;
    };
    TAudioManager* m_manager;
    std::unique_ptr<engine::ObjectAnchor> m_anchor;
    std::map<const TSound*, Held> m_sounds;
};

} // namespace qv
