/*
 * Binds the script objects Speech and Lang and their class members. Each API publishes its object
 * through an anchor made from the host object, or nil when there is none. Methods are bound only
 * when the host object exists, so a missing speech or language object leaves its class without
 * members. Lang's lookups pass the interface's own strings along, and Init reapplies the texts
 * afterwards through the hook in LangPorts.
 */
#include "scripthost/api/speech_lang_api.h"

#include "audio/talker.h"
#include "core/lang.h"
#include "scripthost/api/host_strings.h"
#include "scripthost/api/script_object.h"

#include <limits>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// The lowest 32-bit number stands for "no number" in Lang.get.
constexpr std::int64_t NoNumber = std::numeric_limits<std::int32_t>::min();

} // namespace

SpeechApi::SpeechApi(TSpeech* speech)
    : m_speech(speech)
    , m_anchor(speech ? std::make_unique<engine::ObjectAnchor>(speech, "TSpeech") : nullptr)
{ }

void SpeechApi::bind(ApiBindings& b) const
{
    b.object("Speech", m_anchor ? m_anchor->value() : Variant::nil());
    TSpeech* speech = m_speech;
    if (!speech)
        return;
    b.method("TSpeech", "Text", [speech](HostCall& c) {
        speech->Text(c.args[0].toString(), c.args[1].toBool());
        return Variant();
    });
    b.method("TSpeech", "INum", [speech](HostCall& c) {
        speech->INum(c.args[0].toInt(), c.args[1].toBool());
        return Variant();
    });
    b.method("TSpeech", "FNum", [speech](HostCall& c) {
        speech->FNum(c.args[0].toDouble(), static_cast<int>(c.args[1].toInt()), c.args[2].toBool());
        return Variant();
    });
}

LangApi::LangApi(LangPorts ports)
    : m_ports(std::move(ports))
    , m_anchor(m_ports.lang ? std::make_unique<engine::ObjectAnchor>(m_ports.lang, "TLang") : nullptr)
{
    TLang* lang = m_ports.lang;
    if (!lang)
        return;
    // Items reads the language table again on every access; index i gives "code=name" from
    // Languages[i], and each write path raises.
    HostStringList::Access a;
    a.count = [lang] { return lang->Languages.size(); };
    a.get = [lang](std::size_t i) { return lang->Languages.at(i).Code + "=" + lang->Languages.at(i).Name; };
    // The order of the languages is the order of the "language" setting.
    const auto readOnly = [](auto&&...) { throw TScriptError("The list of languages cannot be changed"); };
    a.put = readOnly;
    a.insert = readOnly;
    a.remove = readOnly;
    m_items = std::make_unique<HostStringList>(std::move(a));
}

LangApi::~LangApi() = default;

void LangApi::bind(ApiBindings& b) const
{
    b.object("Lang", m_anchor ? m_anchor->value() : Variant::nil());
    const LangPorts p = m_ports;
    if (!p.lang)
        return;
    // The arguments are key, gender and number. Any number above the lowest 32-bit value selects
    // the numeral form; that value or anything lower asks for the plain string. E.g. 5 goes to
    // GetNumDecl, and -2147483648 goes to get.
    b.method("TLang", "get", [p](HostCall& c) {
        const std::string key = c.args[0].toString();
        const int gender = static_cast<int>(c.args[1].toInt());
        const std::int64_t number = c.args[2].toInt();
        if (number > NoNumber)
            return Variant(p.lang->GetNumDecl(key, gender, number, p.interfaceStrings));
        return Variant(p.lang->get(key, gender, p.interfaceStrings));
    });
    b.method("TLang", "SecondsAgo",
             [p](HostCall& c) { return Variant(p.lang->SecondsAgo(static_cast<std::uint32_t>(c.args[0].toInt()))); });
    b.method("TLang", "Init", [p](HostCall& c) {
        // The texts are applied again even when the language could not be loaded.
        bool done = false;
        try {
            // The script's language index is narrowed to int before Init receives it.
            done = p.lang->Init(static_cast<int>(c.args[0].toInt()));
        } catch (...) {
            if (p.refreshTexts)
                p.refreshTexts();
            // The exception is rethrown unchanged once the texts have been reapplied.
            throw;
        }
        if (p.refreshTexts)
            p.refreshTexts();
        return Variant(done);
    });
    b.property("TLang", "ID", [p](HostCall&) { return Variant(p.lang->Code); });
    // m_items exists whenever p.lang is set, because the constructor builds it from the same
    // ports.
    const Variant items = m_items->value();
    b.property("TLang", "Items", [items](HostCall&) { return items; });
}

} // namespace qv
