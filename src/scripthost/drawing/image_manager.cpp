/*
 * Loads, creates and caches script images. TBitMapImage::Create tries the interface folder first,
 * then the built-in resources, decoding both through readCapped so that oversized images are
 * refused. TImageManager keys its cache by trimmed, lower-cased name, loads on a miss and stamps
 * each use with the tick source's time. Every lookup then purges images idle for more than
 * ImageIdleMs, and Clear or the destructor disposes whatever remains.
 */
#include "scripthost/drawing/image_manager.h"

#include "core/outside_names.h"
#include "core/resources.h"
#include "scripthost/controls/control_names_p.h"
#include "scripthost/drawing/tick_source.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <filesystem>

namespace qv {

namespace {

// Loaded and blank images are both held as premultiplied ARGB32 at 4 bytes per pixel, which
// SetSize's byte-wise row copy relies on.
constexpr QImage::Format ImageFormat = QImage::Format_ARGB32_Premultiplied;

// Decodes an image no larger than the cap; null otherwise.
QImage readCapped(QImageReader& reader)
{
    // The size from the header is checked before read, so an oversized file is never decoded; an
    // unknown size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide)
        return {};
    QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(ImageFormat);
}

QImage loadFromFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    // The file is used only when the name yields a child path that is a regular file and resolves
    // below the folder.
    const auto path = outsideChildPath(folder, name);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec) || !resolvesBelow(*path, folder))
        return {};
    QImageReader reader(QString::fromStdString(path->string()));
    return readCapped(reader);
}

QImage loadBuiltIn(const std::string& name)
{
    // Built-in bitmaps are looked up as "BMP" resources under the name's resource form and decoded
    // from memory.
    const auto bytes = FindResource("BMP", controls_p::ResourceNameOf(name));
    if (!bytes)
        return {};
    QByteArray data = QByteArray::fromStdString(*bytes);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    return readCapped(reader);
}

std::string imageKey(const std::string& name)
{
    return QString::fromStdString(name).trimmed().toLower().toStdString();
}

} // namespace

TBitMapImage::TBitMapImage(QImage image, std::string fileName, std::int64_t nowMs)
    : TScriptObject(nullptr)
    , m_image(std::move(image))
    , m_fileName(std::move(fileName))
    , m_lastUse(nowMs)
{ }

std::unique_ptr<TBitMapImage> TBitMapImage::Create(const std::string& folder, const std::string& name,
                                                   std::int64_t nowMs)
{
    QImage image = loadFromFolder(folder, name);
    if (image.isNull())
        image = loadBuiltIn(name);
    if (image.isNull())
        throw TScriptError("File not found: " + name);
    // The file name is built as folder + "/" + name even when the image came from the built-in
    // resources.
    return std::unique_ptr<TBitMapImage>(new TBitMapImage(std::move(image), folder + "/" + name, nowMs));
}

std::unique_ptr<TBitMapImage> TBitMapImage::CreateBlank(int width, int height, std::int64_t nowMs)
{
    // Each side is clamped to 4..MaxImageSide, so a request for 0 x 10000 gives 4 x 8192.
    QImage image(std::clamp(width, 4, MaxImageSide), std::clamp(height, 4, MaxImageSide), ImageFormat);
    image.fill(Qt::white);
    return std::unique_ptr<TBitMapImage>(new TBitMapImage(std::move(image), {}, nowMs));
}

QImage TBitMapImage::drawable() const
{
    if (!m_transparent || m_image.isNull())
        return m_image;
    // The image is converted to non-premultiplied ARGB32 so that pixels compare exactly against
    // the key, and each matching pixel becomes 0, which is fully transparent.
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return out;
}

void TBitMapImage::SetSize(int width, int height)
{
    // Unlike CreateBlank, sides here clamp to 0..MaxImageSide. Rows are copied up to the smaller
    // height and bytes up to the smaller width; growing 10 x 10 to 20 x 5 keeps the top 5 rows of
    // 10 pixels and fills the rest white.
    const int w = std::clamp(width, 0, MaxImageSide);
    const int h = std::clamp(height, 0, MaxImageSide);
    if (w != m_image.width() || h != m_image.height()) {
        QImage resized(w, h, ImageFormat);
        resized.fill(Qt::white);
        for (int y = 0; y < std::min(h, m_image.height()); ++y)
            std::copy_n(m_image.constScanLine(y), std::min(w, m_image.width()) * 4, resized.scanLine(y));
        m_image = std::move(resized);
    }
    // The changed flag is cleared even when the size stays the same.
    m_changed = false;
}

TImageManager::TImageManager(TickSource& ticks)
    : m_ticks(ticks)
{ }

TImageManager::~TImageManager()
{
    Clear();
}

TBitMapImage* TImageManager::GetItems(const std::string& name)
{
    const std::string key = imageKey(name);
    const std::int64_t now = m_ticks.nowMs();
    TBitMapImage* result = nullptr;
    // A hit refreshes the use time. A miss loads with the lower-cased key as the file name, and a
    // failed load throws before anything is cached.
    if (auto it = m_items.find(key); it != m_items.end()) {
        it->second->Touch(now);
        result = it->second.get();
    } else {
        auto image = TBitMapImage::Create(m_path, key, now);
        result = image.get();
        m_items.emplace(key, std::move(image));
    }
    // The image just returned survives this purge because its use time was set moments before.
    Purge();
    return result;
}

void TImageManager::Purge()
{
    const std::int64_t now = m_ticks.nowMs();
    for (auto it = m_items.begin(); it != m_items.end();) {
        // The test is strictly greater than ImageIdleMs, so an image last used exactly a minute
        // ago stays.
        if (now - it->second->lastUse() > ImageIdleMs) {
            DisposeScriptObject(std::move(it->second));
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

void TImageManager::Clear()
{
    // Each image is handed to DisposeScriptObject before the map is emptied.
    for (auto& [key, image] : m_items)
        DisposeScriptObject(std::move(image));
    m_items.clear();
}

void TImageManager::SetPath(const std::string& folder)
{
    // A folder that is not an existing directory leaves the previous path in place.
    if (QFileInfo(QString::fromStdString(folder)).isDir())
        m_path = folder;
}

} // namespace qv
