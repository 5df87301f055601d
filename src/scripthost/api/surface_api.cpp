/*
 * Binds the script members of TSurface and TSurfaceAnimation. Each getter, setter and method finds
 * the host object of the call through ObjectOfCall and acts on it directly. Events are tied to the
 * object's handler fields through EventInField. Width and Height go through BindObjectProperty,
 * and their setters convert the script value with ScriptInt.
 */
#include "scripthost/api/surface_api.h"

#include "scripthost/api/host_objects.h"
#include "scripthost/api/object_bindings.h"
#include "scripthost/drawing/surface.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;
using A = TSurfaceAnimation;
using S = TSurface;

void bindAnimation(ApiBindings& b)
{
    b.property(
        "TSurfaceAnimation", "Data", [](HostCall& c) { return ObjectOfCall<A>(c).data; },
        [](HostCall& c) {
            // Data stores the script value as it is, with no conversion.
            ObjectOfCall<A>(c).data = c.args[0];
            return Variant();
        });
    b.method("TSurfaceAnimation", "addMove", [](HostCall& c) {
        // Each of the four arguments is converted with ScriptInt before addMove receives it;
        // addStretch below does the same.
        ObjectOfCall<A>(c).addMove(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                   ScriptInt(c.args[3]));
        return Variant();
    });
    b.method("TSurfaceAnimation", "addStretch", [](HostCall& c) {
        ObjectOfCall<A>(c).addStretch(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                      ScriptInt(c.args[3]));
        return Variant();
    });
    b.event("TSurfaceAnimation", "onDone", EventInField(&A::onDone));
}

} // namespace

void SurfaceApi::bind(ApiBindings& b) const
{
    bindAnimation(b);
    BindObjectProperty<S>(
        b, "TSurface", "Width", [](S& s) { return s.width(); },
        [](S& s, const Variant& v) { s.setWidth(ScriptInt(v)); });
    BindObjectProperty<S>(
        b, "TSurface", "Height", [](S& s) { return s.height(); },
        [](S& s, const Variant& v) { s.setHeight(ScriptInt(v)); });
    b.property("TSurface", "Bitmap", [](HostCall& c) {
        // A surface without a bitmap gives nil.
        TBitMapImage* bitmap = ObjectOfCall<S>(c).bitmap();
        return bitmap ? bitmap->scriptValue() : Variant::nil();
    });
    b.method("TSurface", "Refresh", [](HostCall& c) {
        // Refresh and Invalidate are passed straight to the surface, with no arguments and an
        // empty result.
        ObjectOfCall<S>(c).Refresh();
        return Variant();
    });
    b.method("TSurface", "Invalidate", [](HostCall& c) {
        ObjectOfCall<S>(c).Invalidate();
        return Variant();
    });
    b.event("TSurface", "onMouseMove", EventInField(&S::OnMouseMove));
    b.event("TSurface", "onMouseDown", EventInField(&S::OnMouseDown));
    b.event("TSurface", "onMouseUp", EventInField(&S::OnMouseUp));
}

} // namespace qv
