/*
 * Keeps the screen reader beside the speech view so the voice can query it directly; every query
 * tolerates a missing reader.
 */
#include "app/app_voice.h"

#include "audio/screenreader.h"

namespace qv {

void AppVoice::attachReader(ScreenReader* reader)
{
    // Both must change together, or speech and reader queries would reach different readers.
    m_reader = reader;
    m_speech.attach(reader);
}

bool AppVoice::readerReadsScreen()
{
    return m_reader && m_reader->ReaderReadsScreen();
}

std::string AppVoice::langNumber(std::string_view key, std::int64_t number)
{
    // Gender 0 is always passed.
    return m_lang.getNumDecl(key, 0, number);
}

void AppVoice::delayNextSpeech()
{
    if (m_reader)
        m_reader->setDelayNextSpeech();
}

} // namespace qv
