/*
 * A VoiceDownload gathers one stream's bytes under its lock and ends either Complete or Broken. A
 * VoiceClip gives out a fresh download for each streamed play. On the next memory() call, it moves
 * the bytes of a completed download into m_memory for good.
 */
#include "games/voice/voice_clip.h"

namespace qv {

void VoiceDownload::append(const void* data, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Running || bytes == 0)
        return;
    // Going past the cap breaks the download and frees what it held; later appends and end calls
    // are ignored.
    if (m_bytes.size() + bytes > m_maxBytes) {
        m_state = State::Broken;
        m_bytes.clear();
        return;
    }
    m_bytes.append(static_cast<const char*>(data), bytes);
}

void VoiceDownload::end(bool complete)
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Running)
        return;
    // An end reported complete but with no bytes still counts as broken.
    m_state = complete && !m_bytes.empty() ? State::Complete : State::Broken;
    if (m_state == State::Broken)
        m_bytes.clear();
}

std::optional<std::string> VoiceDownload::takeComplete()
{
    std::lock_guard lock(m_mutex);
    if (m_state != State::Complete)
        return std::nullopt;
    m_state = State::Broken; // taken: nothing left to give
    // The state is already Broken, so a second call returns nullopt.
    return std::move(m_bytes);
}

std::shared_ptr<VoiceDownload> VoiceClip::beginDownload()
{
    m_download = std::make_shared<VoiceDownload>(m_maxBytes);
    return m_download;
}

const std::string& VoiceClip::memory()
{
    // Only the latest download is checked; once memory is filled, no download is looked at again.
    if (m_memory.empty() && m_download) {
        if (auto bytes = m_download->takeComplete()) {
            m_memory = std::move(*bytes);
            m_download.reset();
        }
    }
    return m_memory;
}

} // namespace qv
