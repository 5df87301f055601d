// Drawing and images: the classes TBitMapImage, TPainter and TImageManager,
// the object "Painter" and the object "Image" (the interface's own images).
#pragma once

#include "engine/value/object.h"
#include "scripthost/api/api_registrar.h"

#include <memory>

namespace qv {

class TImageManager;
class TPainter;

class ImagesApi {
public:
    // A missing painter or image manager makes its object nil.
    ImagesApi(TPainter* painter, TImageManager* images);
    ~ImagesApi();
    void bind(ApiBindings& bindings) const;

private:
    void bindPainter(ApiBindings& b) const;

    TPainter* m_painter;
    TImageManager* m_images;
    std::unique_ptr<engine::ObjectAnchor> m_painterAnchor, m_imagesAnchor;
};

} // namespace qv
