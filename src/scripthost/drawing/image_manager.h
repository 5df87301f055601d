// Off-screen images for scripts and the per-interface image cache. Images come
// from the interface's "img" folder, from the program's built-in bitmaps or are
// created blank; the cache forgets images not used for a minute.
#pragma once

#include "scripthost/api/script_object.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qv {

class TickSource;

// Neither side of an image may exceed this; larger files are refused and
// larger blank sizes are cut down.
inline constexpr int MaxImageSide = 8192;
// Images unused for longer are purged.
inline constexpr std::int64_t ImageIdleMs = 60 * 1000;

class TBitMapImage : public TScriptObject {
    Q_OBJECT
public:
    // Loads `name` from `folder`, else the built-in bitmap of that name.
    // Throws TScriptError "File not found: <name>", also for names that would
    // leave the folder, and for images beyond the size cap.
    static std::unique_ptr<TBitMapImage> Create(const std::string& folder, const std::string& name, std::int64_t nowMs);
    // A white image; each side at least 4 and at most MaxImageSide.
    static std::unique_ptr<TBitMapImage> CreateBlank(int width, int height, std::int64_t nowMs);
    ControlKind kind() const override { return ControlKind::BitmapImage; }

    const QImage& image() const { return m_image; }
    QImage& image() { return m_image; }
    // The image as it is drawn elsewhere: in transparent mode the colour of the
    // bottom-left pixel becomes see-through.
    QImage drawable() const;
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const std::string& fileName() const { return m_fileName; }
    std::int64_t lastUse() const { return m_lastUse; }
    void Touch(std::int64_t nowMs) { m_lastUse = nowMs; }
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on) { m_transparent = on; }
    // Resizes keeping the top-left content; clears the changed flag.
    void SetSize(int width, int height);

private:
    TBitMapImage(QImage image, std::string fileName, std::int64_t nowMs);

    QImage m_image;
    std::string m_fileName;
    std::int64_t m_lastUse;
    bool m_changed = false;
    bool m_transparent = false;
};

// The image cache of one interface ("Image" in its scripts).
class TImageManager {
public:
    explicit TImageManager(TickSource& ticks);
    ~TImageManager();

    // The image of that name (trimmed, lower-cased), loaded at first use; purges afterwards.
    TBitMapImage* GetItems(const std::string& name);
    // Frees the images unused for more than a minute.
    void Purge();
    void Clear();
    // Sets the folder only when it exists.
    void SetPath(const std::string& folder);
    const std::string& path() const { return m_path; }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    TickSource& m_ticks;
    std::string m_path;
    std::map<std::string, std::unique_ptr<TBitMapImage>> m_items;
};

} // namespace qv
