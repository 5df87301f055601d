#pragma once
// The minimal host of qvscript, shared with the engine benchmarks: Print(s)
// writes one line, and the object Counter (class TCounter) offers a host
// method to call.

#include "engine/script.h"

#include <functional>
#include <iostream>

namespace qv::tools {

struct Counter {
    std::int64_t value = 0;
    engine::ObjectAnchor anchor{this, "TCounter"};
};

inline void registerQvscriptHost(engine::TfsScript& script, Counter& counter, std::ostream* out)
{
    using engine::HostCall;
    using engine::Variant;
    script.addFunction("procedure Print(const s: string);", [out](HostCall& c) {
        if (out)
            *out << c.args[0].toString() << '\n';
        return Variant();
    });
    auto& cls = script.addClass("TCounter", "TObject");
    cls.addMethod("procedure Add(n: Integer);", [](HostCall& c) {
        static_cast<Counter*>(c.instance)->value += c.args[0].toInt();
        return Variant();
    });
    cls.addProperty("Value", "Int64", [](HostCall& c) { return Variant(static_cast<Counter*>(c.instance)->value); });
    script.addObject("Counter", counter.anchor.value());
}

} // namespace qv::tools
