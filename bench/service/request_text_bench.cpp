// The request channel's texts for a 100 KB request body: composing the request
// text and its envelope, packing it for the wire and unpacking it back.
#include "core/packing.h"
#include "service/request/reply_headers.h"
#include "service/request/request_text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Lines of mixed words, as a long message or a list a script sends.
std::string body100K()
{
    std::string text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog "
                + std::to_string(i * 7919 % 1000) + "\r\n";
    text.resize(100 * 1024);
    return text;
}

void bytes(benchmark::State& state, std::size_t size)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BuildRequest100K(benchmark::State& state)
{
    const std::vector<std::string> params{body100K()};
    for (auto _ : state) {
        const std::string text = qv::composeRequestText("dlgs/messages", "send", std::nullopt, params);
        const std::string envelope = qv::buildEnvelope("en", "interf", text);
        benchmark::DoNotOptimize(envelope.data());
    }
    bytes(state, params[0].size());
}

void BM_PackText100K(benchmark::State& state)
{
    const std::string text = body100K();
    for (auto _ : state) {
        const std::string packed = qv::PackText(text);
        benchmark::DoNotOptimize(packed.data());
    }
    bytes(state, text.size());
}

void BM_UnpackText100K(benchmark::State& state)
{
    const std::string text = body100K();
    const std::string packed = qv::PackText(text);
    for (auto _ : state) {
        const std::string unpacked = qv::UnpackText(packed);
        benchmark::DoNotOptimize(unpacked.data());
    }
    bytes(state, text.size());
    state.counters["packed_bytes"] = static_cast<double>(packed.size());
}

// Header lines and a body of many lines, as an unpacked reply holds them: a
// package of about 1 MB, and 4 MB of the shortest lines a reply can carry.
void replyHeaders(benchmark::State& state, const std::string& body)
{
    const std::string reply = "$id$=17\r\n$nm$=Anna\r\n$ru$=250\r\n$lr$=5\r\n" + body;
    for (auto _ : state) {
        std::string text = reply;
        const qv::ReplyHeaders headers = qv::parseReplyHeaders(text);
        benchmark::DoNotOptimize(headers);
    }
    bytes(state, reply.size());
}

void BM_ReplyHeadersPackage1MB(benchmark::State& state)
{
    std::string body;
    while (body.size() < 1024 * 1024)
        body += "    if Sender.Tag = 17 then ShowMessage(Lng('hello') + IntToStr(Count));\r\n";
    replyHeaders(state, body);
}

void BM_ReplyHeadersShortLines4MB(benchmark::State& state)
{
    std::string body;
    for (int i = 0; i < 4 * 1024 * 1024 / 3; ++i)
        body += "x\r\n";
    replyHeaders(state, body);
}

} // namespace

BENCHMARK(BM_BuildRequest100K);
BENCHMARK(BM_PackText100K);
BENCHMARK(BM_UnpackText100K);
BENCHMARK(BM_ReplyHeadersPackage1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyHeadersShortLines4MB)->Unit(benchmark::kMillisecond);
