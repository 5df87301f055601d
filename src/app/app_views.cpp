/*
 * Each view forwards to the object attached to it or falls back while none is attached. The
 * language view gives back the key itself, or "en" as its code. A sound is skipped and speech is
 * dropped.
 */
#include "app/app_views.h"

#include "audio/audio_manager.h"
#include "audio/screenreader.h"
#include "core/lang.h"
#include "core/log.h"

#include <exception>

namespace qv {

std::string LangView::get(std::string_view key) const
{
    // Without a language the key is shown as it is, so a missing text stays readable as its key.
    return m_lang ? m_lang->get(key) : std::string(key);
}

std::string LangView::getForm(std::string_view key, int form) const
{
    return m_lang ? m_lang->get(key, form) : std::string(key);
}

std::string LangView::getNumDecl(std::string_view key, int gender, std::int64_t n) const
{
    return m_lang ? m_lang->GetNumDecl(key, gender, n) : std::string(key);
}

std::string LangView::code() const
{
    return m_lang ? m_lang->Code : std::string("en");
}

void SoundView::play(std::string_view fileName)
{
    if (!m_sounds)
        return;
    try {
        // A sound that GetSound does not give is skipped. A throwing load or play is logged with
        // the file name, and the call returns normally.
        if (auto sound = m_sounds->GetSound(std::string(fileName)))
            sound->Play(true);
    } catch (const std::exception& e) {
        writeLog("Sound " + std::string(fileName) + ": " + e.what());
    }
}

void SpeechView::speak(std::string_view text, bool interrupt)
{
    // Text is dropped while no reader is attached.
    if (m_reader)
        m_reader->Speak(std::string(text), interrupt);
}

} // namespace qv
