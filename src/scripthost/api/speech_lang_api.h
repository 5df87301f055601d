// The script objects "Speech" and "Lang": spoken texts and numbers, and the
// language strings with the interface's own strings first.
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <functional>
#include <memory>

namespace qv {

class HostStringList;
class TLang;
class TLangStrings;
class TSpeech;

class SpeechApi {
public:
    // Without a speech object "Speech" is nil.
    explicit SpeechApi(TSpeech* speech);
    void bind(ApiBindings& bindings) const;

private:
    TSpeech* m_speech;
    std::unique_ptr<engine::ObjectAnchor> m_anchor;
};

struct LangPorts {
    TLang* lang = nullptr;
    // The calling interface's own strings, asked before the language table.
    const TLangStrings* interfaceStrings = nullptr;
    // Applies the texts of the current language everywhere (after Init).
    std::function<void()> refreshTexts;
};

class LangApi {
public:
    explicit LangApi(LangPorts ports);
    ~LangApi();
    void bind(ApiBindings& bindings) const;

private:
    LangPorts m_ports;
    std::unique_ptr<engine::ObjectAnchor> m_anchor;
    // "Lang.Items": the languages, one "code=name" line each; scripts read it only.
    std::unique_ptr<HostStringList> m_items;
};

} // namespace qv
