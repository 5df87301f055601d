// Throughput of the stanza parser and of writing the parsed stanzas back, for
// the stanzas a session lives on: a presence, a roster result of 200 friends
// and a request reply carrying a 2 MB packed body. Bytes/s and stanzas/s.
#include "core/packing.h"
#include "service/xmpp/xmltag.h"

#include <benchmark/benchmark.h>
#include <expat.h>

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

std::string presenceBurst(std::int64_t count)
{
    std::string xml;
    for (std::int64_t i = 0; i < count; ++i)
        xml += presence();
    return xml;
}

// Presences arrive in bursts after sign-in, many in one read and one parse.
void BM_ParsePresenceBurst(benchmark::State& state)
{
    const std::string xml = presenceBurst(state.range(0));
    qv::TXMLTagParser parser; // one per connection
    for (auto _ : state) {
        std::int64_t handled = 0;
        parser.ParseString(xml, "stream:stream", [&](std::unique_ptr<qv::TXMLTag> tag) {
            handled += tag->GetChildCount() > 0; // the client handles each and frees it
            return true;
        });
        benchmark::DoNotOptimize(handled);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * state.range(0)));
}

// The floor for the burst: expat alone over the same bytes (inside one root,
// as expat wants one per document), its handlers only counting, no tree built.
void BM_RawExpatPresenceBurst(benchmark::State& state)
{
    const std::string xml = presenceBurst(state.range(0));
    struct Counts {
        std::int64_t elements = 0, textBytes = 0;
    };
    for (auto _ : state) {
        Counts counts;
        XML_Parser parser = XML_ParserCreate("UTF-8");
        XML_SetUserData(parser, &counts);
        XML_SetElementHandler(
            parser, [](void* data, const XML_Char*, const XML_Char**) { ++static_cast<Counts*>(data)->elements; },
            [](void*, const XML_Char*) {});
        XML_SetCharacterDataHandler(
            parser, [](void* data, const XML_Char*, int length) { static_cast<Counts*>(data)->textBytes += length; });
        XML_Parse(parser, "<burst>", 7, XML_FALSE);
        XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_FALSE);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(counts.elements);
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
    qv::TXMLTagParser parser; // one per connection
    for (auto _ : state) {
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

void BM_ParsePresence(benchmark::State& state)
{
    parse(state, presence());
}
void BM_ParseRoster200(benchmark::State& state)
{
    parse(state, roster200());
}
void BM_ParseReply2MB(benchmark::State& state)
{
    parse(state, reply2MB());
}
void BM_WritePresence(benchmark::State& state)
{
    write(state, presence());
}
void BM_WriteRoster200(benchmark::State& state)
{
    write(state, roster200());
}
void BM_WriteReply2MB(benchmark::State& state)
{
    write(state, reply2MB());
}

} // namespace

BENCHMARK(BM_ParsePresence);
BENCHMARK(BM_ParsePresenceBurst)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RawExpatPresenceBurst)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseRoster200);
BENCHMARK(BM_ParseReply2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePresence);
BENCHMARK(BM_WriteRoster200);
BENCHMARK(BM_WriteReply2MB)->Unit(benchmark::kMillisecond);
