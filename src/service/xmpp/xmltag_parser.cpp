#include "service/xmpp/xmltag.h"

#include "service/xmpp/strutil_p.h"

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace qv {

using service_detail::trimmedView;

// One expat parser for the life of the tag parser. Texts are read as one
// document: an optional XML declaration, then a wrapper element of our own
// around them, so that any number of top-level elements follow each other in
// one pass (expat allows one root per document). Making a parser is costly
// (allocations, a random salt, an environment read), and so is resetting one
// next to parsing a stanza: a text that ends right after an element it
// finished leaves the document clean, and the next text goes on in it. Any
// other end (an error, an element or markup left unfinished, elements left
// unread) starts the next text in a new document, so that it reads as if alone.
class TXMLTagParser::Scanner {
public:
    Scanner()
        : m_parser(XML_ParserCreate("UTF-8"))
    {
        renewSalt();
    }
    ~Scanner()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    void renewSalt()
    {
        std::random_device random;
        m_salt = (static_cast<unsigned long>(random()) << 16 << 16) ^ random();
    }
    // The next text starts a new document with the new salt. Asked for by a
    // sink in the middle of a text, it takes effect when the sink returns: the
    // rest of that text starts the new document.
    void newStream()
    {
        renewSalt();
        m_clean = false;
        if (m_scanning)
            m_renewPending = true;
    }
    bool scanning() const { return m_scanning; }

    Outcome scan(std::string_view text, std::string_view rootName, const ElementSink& sink);

private:
    // Pieces handed to expat at a time: its own buffer stays this small, even
    // for a text of many megabytes.
    static constexpr std::size_t Piece = 16 * 1024;
    static constexpr int MaxScannerDepth = 2 * MaxDepth;
    static constexpr std::string_view Wrapper = "<qv-text>";

    static Scanner& self(void* data) { return *static_cast<Scanner*>(data); }

    // One document's worth of a text: up to its end, or to a sink's new stream.
    Outcome scanDocument(std::string_view text, std::string_view rootName, const ElementSink& sink);
    bool begin();
    XML_Status feed(std::string_view bytes);
    bool deliver();
    std::size_t eventStart() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser)); }
    std::size_t eventEnd() const { return eventStart() + static_cast<std::size_t>(XML_GetCurrentByteCount(m_parser)); }
    // Whether the current top-level element reaches beyond the limit by position.
    bool tooLarge(std::size_t position) const { return m_top && position - m_topStart > MaxElementSize; }
    void refuse();
    void finishTop();
    void flushText();
    void open(const XML_Char* name, const XML_Char** attributes);
    void close();

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* data, const XML_Char* name);
    static void XMLCALL onText(void* data, const XML_Char* text, int length);
    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int);
    static void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*);

    XML_Parser m_parser;
    unsigned long m_salt = 0;

    // The state of one text.
    std::string_view m_rootName;
    const ElementSink* m_sink = nullptr;
    bool m_sinkDone = false; // the sink wants no more elements of this text
    std::unique_ptr<TXMLTag> m_top;
    // For the sink while expat is suspended: one element, as expat stops at once.
    std::vector<std::unique_ptr<TXMLTag>> m_finished;
    TXMLTag* m_current = nullptr;
    std::string m_text;
    int m_depth = 0;        // open elements of the current top-level element
    int m_scannerDepth = 0; // every open element, the wrapper and stream headers too
    std::size_t m_topStart = 0;
    std::size_t m_topTags = 0; // elements of the current top-level element, itself too
    std::size_t m_fed = 0;     // bytes of the document handed to expat so far
    std::size_t m_lastEnd = 0; // where the last finished element ended in them
    bool m_refused = false;
    bool m_clean = false;        // the last text left the document fit to go on
    bool m_scanning = false;     // a text is being read (a sink may be running)
    bool m_renewPending = false; // a sink asked for a new document
    std::size_t m_restAt = 0;    // where in the text the new document starts
};

bool TXMLTagParser::Scanner::begin()
{
    if (!m_parser || !XML_ParserReset(m_parser, "UTF-8"))
        return false;
    XML_SetHashSalt(m_parser, m_salt);
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &Scanner::onStart, &Scanner::onEnd);
    XML_SetCharacterDataHandler(m_parser, &Scanner::onText);
    XML_SetStartDoctypeDeclHandler(m_parser, &Scanner::onDoctype);
    XML_SetEntityDeclHandler(m_parser, &Scanner::onEntity);
    m_top.reset();
    m_finished.clear();
    m_sinkDone = false;
    m_current = nullptr;
    m_text.clear();
    m_depth = 0;
    m_scannerDepth = 0;
    m_topStart = 0;
    m_topTags = 0;
    m_fed = 0;
    m_lastEnd = 0;
    m_refused = false;
    return true;
}

// expat stops at every finished element, which goes to the sink outside
// expat's callbacks (whatever the sink does cannot disturb a scan in progress),
// and reading resumes after it: one element is alive at a time, and the next
// one reuses the memory that the last one gave back. An element growing past
// the size limit is caught at the end of the piece it grew in, and a finished
// one when it closes, so that its events need no look at the position.
XML_Status TXMLTagParser::Scanner::feed(std::string_view bytes)
{
    XML_Status status = XML_STATUS_OK;
    for (std::size_t offset = 0; status == XML_STATUS_OK && offset < bytes.size(); offset += Piece) {
        const std::size_t length = std::min(Piece, bytes.size() - offset);
        status = XML_Parse(m_parser, bytes.data() + offset, static_cast<int>(length), XML_FALSE);
        while (status == XML_STATUS_SUSPENDED) {
            if (!deliver())
                return XML_STATUS_OK;
            status = XML_ResumeParser(m_parser);
        }
        if (!deliver())
            return XML_STATUS_OK;
        m_fed += length;
        if (status == XML_STATUS_OK && tooLarge(m_fed)) {
            m_refused = true; // outside a callback expat is not stopped, only left
            return XML_STATUS_ERROR;
        }
    }
    return status;
}

// A sink that wants no more of the text, or that asked for a new stream, ends
// the reading of this document.
bool TXMLTagParser::Scanner::deliver()
{
    for (auto& element : m_finished) {
        const bool more = (*m_sink)(std::move(element));
        if (!more)
            m_sinkDone = true;
        if (!more || m_renewPending) {
            m_finished.clear();
            return false;
        }
    }
    m_finished.clear();
    return true;
}

TXMLTagParser::Outcome TXMLTagParser::Scanner::scan(std::string_view text, std::string_view rootName,
                                                    const ElementSink& sink)
{
    // A sink may throw (a handler's error travels back to the receiver): the
    // next text must still be read, and in a document of its own.
    struct Scanning {
        Scanner& s;
        explicit Scanning(Scanner& scanner)
            : s(scanner)
        {
            s.m_scanning = true;
        }
        ~Scanning()
        {
            if (s.m_renewPending)
                s.m_clean = false;
            s.m_renewPending = false;
            s.m_scanning = false;
        }
        Scanning(const Scanning&) = delete;
        Scanning& operator=(const Scanning&) = delete;
    } scanning(*this);
    Outcome outcome = scanDocument(text, rootName, sink);
    // A sink started a new stream: what follows its element is the new stream's.
    while (m_renewPending && !m_sinkDone && outcome == Outcome::Ok) {
        m_renewPending = false;
        m_clean = false;
        text.remove_prefix(std::min(m_restAt, text.size()));
        if (trimmedView(text).empty())
            break;
        outcome = scanDocument(text, rootName, sink);
    }
    return outcome;
}

TXMLTagParser::Outcome TXMLTagParser::Scanner::scanDocument(std::string_view text, std::string_view rootName,
                                                            const ElementSink& sink)
{
    // The declaration may only open a document; the wrapper comes after it.
    std::string_view body = text;
    const bool declared =
        body.starts_with("<?xml") && body.size() > 5 && (body[5] == '?' || static_cast<unsigned char>(body[5]) <= ' ');
    const bool goOn = m_clean && !declared;
    m_clean = false;
    if (goOn) {
        m_sinkDone = false;
    } else if (!begin()) {
        return Outcome::Refused;
    }
    m_rootName = rootName;
    m_sink = &sink;
    if (declared) {
        const auto end = body.find("?>");
        if (end == std::string_view::npos)
            return Outcome::Ok; // nothing but an unfinished declaration
        if (feed(body.substr(0, end + 2)) != XML_STATUS_OK)
            return m_refused ? Outcome::Refused : Outcome::Malformed;
        if (m_sinkDone)
            return Outcome::Ok;
        body.remove_prefix(end + 2);
    }
    // A document type declaration may only stand before the first element:
    // inside the wrapper expat would call it a syntax error, but it is refused.
    if (trimmedView(body).starts_with("<!DOCTYPE"))
        return Outcome::Refused;
    XML_Status status = goOn ? XML_STATUS_OK : feed(Wrapper);
    const std::size_t bodyInText = text.size() - body.size();
    const std::size_t bodyInDocument = m_fed;
    if (status == XML_STATUS_OK && !m_sinkDone)
        status = feed(body);
    if (m_renewPending)
        m_restAt = bodyInText + (m_lastEnd - bodyInDocument);
    // Still inside the wrapper, nothing of ours open, every byte read up to the
    // end of the last element, and nothing left unread.
    m_clean = status == XML_STATUS_OK && !m_refused && !m_sinkDone && !m_renewPending && !m_top && m_scannerDepth >= 1
              && m_lastEnd == m_fed;
    m_sink = nullptr;
    m_top.reset(); // an element still open when the text ends is not handed on
    m_finished.clear();
    m_current = nullptr;
    if (m_refused)
        return Outcome::Refused;
    return status == XML_STATUS_OK ? Outcome::Ok : Outcome::Malformed;
}

void TXMLTagParser::Scanner::refuse()
{
    m_refused = true;
    XML_StopParser(m_parser, XML_FALSE);
}

void TXMLTagParser::Scanner::finishTop()
{
    m_lastEnd = eventEnd();
    if (tooLarge(m_lastEnd)) {
        refuse();
        return;
    }
    m_finished.push_back(std::move(m_top));
    m_current = nullptr;
    m_depth = 0;
    XML_StopParser(m_parser, XML_TRUE);
}

void TXMLTagParser::Scanner::flushText()
{
    if (m_current && !trimmedView(m_text).empty())
        m_current->AddText(m_text);
    m_text.clear();
    // The text is copied into its tree: a long one's room is not kept for the
    // connection's life.
    if (m_text.capacity() > Piece)
        std::string().swap(m_text);
}

void TXMLTagParser::Scanner::open(const XML_Char* name, const XML_Char** attributes)
{
    flushText();
    if (m_depth >= MaxDepth || m_scannerDepth > MaxScannerDepth || (m_current && m_topTags >= MaxElementTags)) {
        refuse();
        return;
    }
    // expat's names hold no blanks, so nothing needs trimming.
    TXMLTag* tag = nullptr;
    if (!m_current) {
        m_top = std::make_unique<TXMLTag>(name);
        m_topStart = eventStart();
        m_topTags = 1;
        tag = m_top.get();
    } else {
        tag = m_current->AddTag(name);
        ++m_topTags;
    }
    // expat refuses repeated attribute names.
    std::size_t count = 0;
    while (attributes[2 * count] && attributes[2 * count + 1])
        ++count;
    tag->reserveAttributes(count);
    for (std::size_t i = 0; i < count; ++i)
        tag->AppendAttribute(attributes[2 * i], attributes[2 * i + 1]);
    m_current = tag;
    ++m_depth;
    // The stream's opening tag is complete at its start: it is never closed
    // before the stream ends.
    if (tag == m_top.get() && tag->Name() == m_rootName)
        finishTop();
}

void TXMLTagParser::Scanner::close()
{
    if (!m_current)
        return; // the end of a stream header, or of the wrapper
    flushText();
    --m_depth;
    if (TXMLTag* parent = m_current->parent())
        m_current = parent;
    else
        finishTop();
}

void XMLCALL TXMLTagParser::Scanner::onStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    Scanner& scanner = self(data);
    if (scanner.m_refused)
        return;
    if (scanner.m_scannerDepth++ == 0)
        return; // the wrapper
    scanner.open(name, attributes);
}

void XMLCALL TXMLTagParser::Scanner::onEnd(void* data, const XML_Char*)
{
    Scanner& scanner = self(data);
    if (scanner.m_refused)
        return;
    --scanner.m_scannerDepth;
    scanner.close();
}

void XMLCALL TXMLTagParser::Scanner::onText(void* data, const XML_Char* text, int length)
{
    Scanner& scanner = self(data);
    if (scanner.m_refused || !scanner.m_current)
        return;
    scanner.m_text.append(text, static_cast<std::size_t>(length));
}

void XMLCALL TXMLTagParser::Scanner::onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    self(data).refuse();
}

void XMLCALL TXMLTagParser::Scanner::onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                              const XML_Char*, const XML_Char*, const XML_Char*)
{
    self(data).refuse();
}

TXMLTagParser::TXMLTagParser()
    : m_scanner(std::make_unique<Scanner>())
{ }

TXMLTagParser::~TXMLTagParser() = default;

void TXMLTagParser::Reset()
{
    m_scanner->newStream();
}

TXMLTagParser::Outcome TXMLTagParser::ParseString(std::string_view text, std::string_view rootName)
{
    return ParseString(text, rootName, [this](std::unique_ptr<TXMLTag> tag) {
        m_queue.push_back(std::move(tag));
        return true;
    });
}

TXMLTagParser::Outcome TXMLTagParser::ParseString(std::string_view text, std::string_view rootName,
                                                  const ElementSink& sink)
{
    // A sink that reads again (a modal loop that receives more data) would
    // scan inside a suspended scan: its caller must queue the text instead.
    if (m_scanner->scanning())
        return Outcome::Refused;
    // expat takes an int length; anything near that is far beyond one element anyway.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return Outcome::Refused;
    return m_scanner->scan(text, rootName, sink);
}

std::unique_ptr<TXMLTag> TXMLTagParser::PopTag()
{
    if (m_queue.empty())
        return nullptr;
    auto tag = std::move(m_queue.front());
    m_queue.pop_front();
    return tag;
}

} // namespace qv
