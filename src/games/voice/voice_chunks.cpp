/*
 * Encodes and decodes voice chunks and cuts the recorder's byte stream into numbered chunks.
 * append and finish feed one buffer under the mutex, and takeReady drains the ready chunks in
 * their order.
 */
#include "games/voice/voice_chunks.h"

#include "core/packing.h"

namespace qv {

std::string EncodeVoiceChunk(std::string_view bytes)
{
    if (bytes.empty())
        return "*";
    return PackText(bytes);
}

std::string DecodeVoiceChunk(std::string_view text)
{
    if (text == "*")
        return {};
    // Passes 16 × 65536 = 1,048,576 to UnpackBytes as the bound of one chunk's bytes.
    return UnpackBytes(text, 16 * VoiceChunkBytes);
}

bool VoiceChunker::append(const char* data, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_finished || bytes == 0)
        return false;
    m_buffer.append(data, bytes);
    // Example: 60 KB then 10 KB makes 70 KB, over 64 KB, so one 70 KB chunk is cut; a chunk can
    // exceed VoiceChunkBytes by up to the last append.
    if (m_buffer.size() <= VoiceChunkBytes)
        return false;
    cut(false);
    return true;
}

void VoiceChunker::finish()
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return;
    cut(true);
    m_finished = true;
}

std::vector<VoiceChunk> VoiceChunker::takeReady()
{
    std::lock_guard lock(m_mutex);
    std::vector<VoiceChunk> out(std::make_move_iterator(m_ready.begin()), std::make_move_iterator(m_ready.end()));
    m_ready.clear();
    return out;
}

bool VoiceChunker::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void VoiceChunker::cut(bool last)
{
    // Numbers count from 0 in cut order in a uint16_t, and the buffer is emptied for the next
    // chunk.
    m_ready.push_back({m_next++, last, EncodeVoiceChunk(m_buffer)});
    m_buffer.clear();
}

} // namespace qv
