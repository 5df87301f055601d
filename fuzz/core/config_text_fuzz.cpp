// The remote configuration text comes from the service and from other players:
// any text applies or is refused (a malformed number raises), no change event stays
// held back, and what a manager sends another manager reads as the same values.
#include "core/config_manager.h"
#include "core/funcs_values.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using qv::fuzz::check;

// Both the fuzzed manager and every manager that receives its text are built here, so their
// sections and parameters line up by index. Every parameter of every section gets an empty
// OnChanged handler.
std::unique_ptr<qv::TConfigManager> makeManager()
{
    auto manager = std::make_unique<qv::TConfigManager>("game");
    qv::TConfigSection& client = manager->Sections("c__");
    client.RegisterRemoteParam("flag", qv::cpBool, false);
    client.RegisterRemoteParam("count", qv::cpInt, std::int32_t{5});
    client.RegisterRemoteParam("size", qv::cpUint, std::uint32_t{7});
    client.RegisterRemoteParam("volume", qv::cpFloat, 1.5);
    client.RegisterRemoteParam("title", qv::cpStr, std::string("x"));
    client.RegisterRemoteParam("mode", qv::cpEnum, std::int32_t{1}).addEnums({"low", "mid", "high"});
    client.RegisterRemoteParam("parts", qv::cpSet, std::uint32_t{0}).addEnums({"a", "b", "c"});
    // "local" is the only parameter registered as local, and the read-back check skips local
    // parameters.
    client.RegisterLocalParam("local", qv::cpStr, std::string());
    qv::TConfigSection& game = manager->Sections("m__");
    game.RegisterRemoteParam("status", qv::cpInt, std::int32_t{0});
    game.RegisterRemoteParam("countplayers", qv::cpInt, std::int32_t{0});
    manager->Sections("r__").RegisterRemoteParam("secret", qv::cpStr, std::string());
    for (int s = 0; s < manager->count(); ++s) {
        qv::TConfigSection& section = manager->Section(s);
        for (int i = 0; i < section.Count(); ++i)
            section.Param(i).OnChanged = [](qv::TConfigParam&, const qv::TConfigValue&) {};
    }
    return manager;
}

// A text counts as refused when Deserialize returns false or throws ConversionError or
// EConfigError. Any other exception escapes and ends the run as a finding.
bool applyText(qv::TConfigManager& manager, std::string_view text)
{
    try {
        return manager.Deserialize(text);
    } catch (const qv::ConversionError&) {
    } catch (const qv::EConfigError&) { }
    return false;
}

// Run after each apply, whether it succeeded or not. No section may still be deserialising, and no
// parameter may keep an EventPending flag.
void checkNoEventHeldBack(const qv::TConfigManager& manager)
{
    check(!manager.Deserializing, "not deserialising after the text is applied");
    for (int s = 0; s < manager.count(); ++s) {
        const qv::TConfigSection& section = manager.Section(s);
        for (int i = 0; i < section.Count(); ++i)
            check(!section.Param(i).EventPending, "no change event held back");
    }
}

// What the first manager sends (public and private text) reads as the same values.
void checkSentTextReadsBack(qv::TConfigManager& first)
{
    // The public text comes from Serialize(false), while the private text is read from
    // PrivateSerializedParams. An empty text is not applied at all.
    const std::string publicText = first.Serialize(false);
    const std::string privateText = first.PrivateSerializedParams;
    auto second = makeManager();
    if (!publicText.empty())
        check(applyText(*second, publicText), "a sent text applies");
    if (!privateText.empty())
        check(applyText(*second, privateText), "a sent private text applies");
    checkNoEventHeldBack(*second);
    // Sections and parameters are matched by their index, which only works because both managers
    // come from makeManager.
    for (int s = 0; s < first.count(); ++s) {
        const qv::TConfigSection& section = first.Section(s);
        const qv::TConfigSection& copy = second->Section(s);
        for (int i = 0; i < section.Count(); ++i) {
            if (section.Param(i).IsLocal)
                continue;
            // Values are compared through their text form, so equal texts pass even where the
            // value objects differ.
            check(qv::ConfigValueText(section.Param(i).Value()) == qv::ConfigValueText(copy.Param(i).Value()),
                  "a sent value reads back");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto manager = makeManager();
    // The result is ignored on purpose, since a fuzzed text may be refused. The event and
    // read-back checks still run on whatever state it left.
    applyText(*manager, text);
    checkNoEventHeldBack(*manager);
    checkSentTextReadsBack(*manager);

    // Any string travels unchanged, quotes, braces and line breaks included.
    auto sender = makeManager();
    // The raw input becomes the public "title" and the private "secret". The secret in "r__" is
    // expected to travel in PrivateSerializedParams rather than in the public text.
    sender->Sections("c__").SetParam("title", std::string(text));
    sender->Sections("r__").SetParam("secret", std::string(text));
    auto receiver = makeManager();
    // The public text is applied first, then the private text. Both must apply and restore the
    // exact input string.
    check(applyText(*receiver, sender->Serialize(false)), "a sent string applies");
    check(applyText(*receiver, sender->PrivateSerializedParams), "a sent private string applies");
    check(receiver->Sections("c__").GetParam("title") == qv::TConfigValue(std::string(text)),
          "a sent string reads back");
    check(receiver->Sections("r__").GetParam("secret") == qv::TConfigValue(std::string(text)),
          "a sent private string reads back");
    return 0;
}
