// Throughput of the stanza parser and of writing the parsed stanzas back, for
// the stanzas a session lives on: a presence, a roster result of 200 friends
// and a request reply carrying a 2 MB packed body. Bytes/s and stanzas/s.
#include "core/packing.h"
#include "service/xmpp/xmltag.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

std::string presence()
{
    return "<presence from='anna@qv.test/nuvikspace' to='bob@qv.test/nuvikspace' id='p17'>"
           "<show>away</show><status>At lunch &amp; back soon</status><priority>5</priority></presence>";
}

std::string roster200()
{
    std::string xml = "<iq type='result' id='00000005' to='bob@qv.test/nuvikspace'><query xmlns='jabber:iq:roster'>";
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        xml += "<item jid='friend" + n + "@qv.test' subscription='both' name='Friend " + n
            + "'><group>Friends</group></item>";
    }
    return xml + "</query></iq>";
}

// A packed body is base64 of deflated text: 1.5 MB of incompressible bytes
// give 2 MB of base64, as large replies look on the wire.
std::string reply2MB()
{
    std::mt19937 random(7);
    std::string bytes(3 * 512 * 1024, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return "<iq from='qv.test' to='bob@qv.test/nuvikspace' type='result' id='00000042'>"
           "<reqqv xmlns='urn:xmpp:reqqv'>"
        + qv::Base64Encode(bytes) + "</reqqv></iq>";
}

// Presences arrive in bursts after sign-in, many in one read and one parse.
void BM_ParsePresenceBurst(benchmark::State& state)
{
    std::string xml;
    for (int i = 0; i < state.range(0); ++i)
        xml += presence();
    for (auto _ : state) {
        qv::TXMLTagParser parser;
        parser.ParseString(xml, "stream:stream");
        benchmark::DoNotOptimize(parser.pending());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

void report(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void parse(benchmark::State& state, const std::string& xml)
{
    for (auto _ : state) {
        qv::TXMLTagParser parser;
        parser.ParseString(xml, "stream:stream");
        auto tag = parser.PopTag();
        benchmark::DoNotOptimize(tag);
    }
    report(state, xml.size());
}

void write(benchmark::State& state, const std::string& xml)
{
    qv::TXMLTagParser parser;
    parser.ParseString(xml, "stream:stream");
    const auto tag = parser.PopTag();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = tag->GetXML();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    report(state, bytes);
}

void BM_ParsePresence(benchmark::State& state) { parse(state, presence()); }
void BM_ParseRoster200(benchmark::State& state) { parse(state, roster200()); }
void BM_ParseReply2MB(benchmark::State& state) { parse(state, reply2MB()); }
void BM_WritePresence(benchmark::State& state) { write(state, presence()); }
void BM_WriteRoster200(benchmark::State& state) { write(state, roster200()); }
void BM_WriteReply2MB(benchmark::State& state) { write(state, reply2MB()); }

} // namespace

BENCHMARK(BM_ParsePresence);
BENCHMARK(BM_ParsePresenceBurst)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseRoster200);
BENCHMARK(BM_ParseReply2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePresence);
BENCHMARK(BM_WriteRoster200);
BENCHMARK(BM_WriteReply2MB)->Unit(benchmark::kMillisecond);
