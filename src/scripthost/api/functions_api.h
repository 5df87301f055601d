// The global functions every interface offers its script: message boxes, the
// other interfaces' panels, the diagnostic dump, and the text and value helpers.
#pragma once

#include "engine/value/variant.h"
#include "scripthost/api/api_registrar.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

// A message box as a script asks for it.
struct ScriptMessageBox {
    std::string text;
    std::vector<std::string> buttons;
    std::string resultProcedure; // "" or "0": none
    int type = 0;                // a TMessageType ordinal
    std::string title;
};

// What the functions reach outside themselves, given by the interface.
struct FunctionPorts {
    // Shows or queues the box; its identifier. Throws for a result
    // procedure that the program does not have.
    std::function<std::uint32_t(ScriptMessageBox)> showMessage;
    std::function<engine::Variant()> mainPanel;
    std::function<engine::Variant(const std::string& name)> findInterface;
    std::function<std::string()> test;
    std::function<std::string(std::int64_t mode)> gameServerModeText;
    std::function<std::string(const std::string& text)> transliterate;
    std::function<void()> beep;
    // Frees a host object the script holds (FreeAndNil).
    std::function<void(const engine::Variant& object)> freeObject;
};

class FunctionsApi {
public:
    explicit FunctionsApi(FunctionPorts ports)
        : m_ports(std::move(ports))
    { }
    void bind(ApiBindings& bindings) const;

private:
    FunctionPorts m_ports;
};

// A script array's elements as texts (a null element gives an empty text); no
// elements for anything that is not an array.
std::vector<std::string> TextsOf(const engine::Variant& value);

} // namespace qv
