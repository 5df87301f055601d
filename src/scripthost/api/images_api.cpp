/*
 * Binds the drawing classes into a script program. The constructor makes an anchor only for a
 * painter or image manager that exists, so bind publishes nil for a missing one and binds none of
 * its members. The painter's methods and properties are closures over the raw painter pointer and
 * the painter's script value taken at bind time. The bitmap properties find their bitmap through
 * the call's self.
 */
#include "scripthost/api/images_api.h"

#include "engine/script.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/script_events.h"
#include "scripthost/drawing/colour_index.h"
#include "scripthost/drawing/image_manager.h"
#include "scripthost/drawing/painter.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// Resolves the call's self to a bitmap the script made; a nil result becomes a script error
// instead of a null dereference.
TBitMapImage& image(HostCall& c)
{
    TBitMapImage* bitmap = ScriptObjectOf<TBitMapImage>(c.script, c.self);
    if (!bitmap)
        throw TScriptError("Object is nil");
    return *bitmap;
}

} // namespace

// Each anchor exists exactly when its pointer is non-null, which bind and bindPainter rely on.
ImagesApi::ImagesApi(TPainter* painter, TImageManager* images)
    : m_painter(painter)
    , m_images(images)
    , m_painterAnchor(painter ? std::make_unique<engine::ObjectAnchor>(painter, "TPainter") : nullptr)
    , m_imagesAnchor(images ? std::make_unique<engine::ObjectAnchor>(images, "TImageManager") : nullptr)
{ }

ImagesApi::~ImagesApi() = default;

void ImagesApi::bind(ApiBindings& b) const
{
    b.property("TBitMapImage", "Width", [](HostCall& c) { return Variant(image(c).width()); });
    b.property("TBitMapImage", "Height", [](HostCall& c) { return Variant(image(c).height()); });
    b.property("TBitMapImage", "FileName", [](HostCall& c) { return Variant(image(c).fileName()); });
    b.object("Painter", m_painterAnchor ? m_painterAnchor->value() : Variant::nil());
    b.object("Image", m_imagesAnchor ? m_imagesAnchor->value() : Variant::nil());
    // bindPainter dereferences m_painterAnchor, which exists only when the painter does.
    if (m_painter)
        bindPainter(b);
    if (TImageManager* images = m_images) {
        b.method("TImageManager", "Clear", [images](HostCall&) {
            images->Clear();
            return Variant();
        });
        // Assigning to an entry does nothing.
        b.indexed("TImageManager", "Items",
                  [images](HostCall& c) { return images->GetItems(c.args[0].toString())->scriptValue(); });
    }
}

void ImagesApi::bindPainter(ApiBindings& b) const
{
    TPainter* p = m_painter;
    const Variant self = m_painterAnchor->value();
    // The bitmap argument at position at; the pointer goes to the painter as found, with no nil
    // check here.
    const auto bitmap = [](HostCall& c, std::size_t at) { return ScriptObjectOf<TBitMapImage>(c.script, c.args[at]); };
    // Turns an action with no result into a host call returning an empty value, so drawing methods
    // and setters share one shape.
    const auto call = [](auto f) {
        return [f](HostCall& c) {
            f(c);
            return Variant();
        };
    };
    // Returns the painter's own script value, captured when the method was bound.
    b.method("TPainter", "Capture", [p, self, bitmap](HostCall& c) {
        p->Capture(bitmap(c, 0), true);
        return self;
    });
    b.method("TPainter", "TextWidth", [p](HostCall& c) { return Variant(p->TextWidth(c.args[0].toString())); });
    b.method("TPainter", "TextHeight", [p](HostCall& c) { return Variant(p->TextHeight(c.args[0].toString())); });
    b.method("TPainter", "DrawText", [p](HostCall& c) {
        // Read before the try so the catch can still name it; a failure in ScriptInt is caught
        // too. For DrawText("Hi", 10, 20) the error reads as the message followed by "
        // (Hi,10,20)".
        const std::string text = c.args[0].toString();
        try {
            p->DrawText(text, ScriptInt(c.args[1]), ScriptInt(c.args[2]));
        } catch (const std::exception& e) {
            // The place names the arguments too: "TPainter.DRAWTEXT(text,x,y)".
            throw TScriptError(std::string(e.what()) + " (" + text + "," + c.args[1].toString() + ","
                               + c.args[2].toString() + ")");
        }
        return Variant();
    });
    b.method("TPainter", "DrawBitmap", call([p, bitmap](HostCall& c) {
                 p->DrawBitmap(bitmap(c, 0), ScriptInt(c.args[1]), ScriptInt(c.args[2]));
             }));
    b.method("TPainter", "DrawStretchBitmap", call([p, bitmap](HostCall& c) {
                 p->DrawStretchBitmap(bitmap(c, 0), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]),
                                      ScriptInt(c.args[4]));
             }));
    b.method("TPainter", "drawRectangle", call([p](HostCall& c) {
                 p->drawRectangle(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]),
                                  ScriptInt(c.args[3]));
             }));
    b.method("TPainter", "drawOval", call([p](HostCall& c) {
                 p->drawOval(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
             }));
    b.method("TPainter", "drawLine", call([p](HostCall& c) {
                 p->drawLine(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
             }));
    b.method("TPainter", "drawPoint",
             call([p](HostCall& c) { p->drawPoint(ScriptInt(c.args[0]), ScriptInt(c.args[1])); }));
    b.property(
        "TPainter", "PaintStrokeWidth", [p](HostCall&) { return Variant(p->paintStrokeWidth()); },
        call([p](HostCall& c) { p->setPaintStrokeWidth(ScriptInt(c.args[0])); }));
    b.property(
        "TPainter", "PaintTextSize", [p](HostCall&) { return Variant(p->paintTextSize()); },
        call([p](HostCall& c) { p->setPaintTextSize(ScriptInt(c.args[0])); }));
    b.property(
        "TPainter", "PaintStyle", [p](HostCall&) { return Variant(static_cast<int>(p->paintStyle())); },
        call([p](HostCall& c) {
            // Checked as a 64-bit number before the cast, so a value outside psDefault..psStroke,
            // however large, is a script error and is never truncated into a valid style.
            const std::int64_t style = c.args[0].toInt();
            if (style < psDefault || style > psStroke)
                throw TScriptError("Invalid paint style: " + std::to_string(style));
            p->setPaintStyle(static_cast<TPaintStyle>(style));
        }));
    b.property(
        "TPainter", "PaintColor", [p](HostCall&) { return Variant(p->paintColor()); }, call([p](HostCall& c) {
            const std::int64_t colour = c.args[0].toInt();
            // Valid colours run from 0 to ColourCount - 1; -1 and ColourCount itself are rejected.
            if (colour < 0 || colour >= ColourCount)
                throw TScriptError("Invalid colour: " + std::to_string(colour));
            p->setPaintColor(static_cast<int>(colour));
        }));
}

} // namespace qv
