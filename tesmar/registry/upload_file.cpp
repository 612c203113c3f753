/*
 * Renders each result to one complete XML element and packs the elements, in order, into documents
 * framed by the same head and tail. Since an element is finished before its size is compared with
 * the limit, a result is never split between two documents. The writer class keeps only the text
 * so far and the nesting depth; it does not check that openings and closings pair up, so the
 * calling code must nest them correctly.
 */
#include "tesmar/registry/upload_file.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "tesmar/protocol/html_escape.h"
#include "tesmar/registry/base64.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<gost:application "
    "xmlns:gost=\"urn://fgis-arshin.gost.ru/module-verifications/import/2020-06-19\">\n";
constexpr std::string_view kTail = "</gost:application>\n";

// The form's elements, written one per line with the form's prefix.
class Elements {
public:
    void Open(std::string_view name) {
        Indent();
        text_.append("<gost:").append(name).append(">\n");
        ++depth_;
    }

    // The depth drops before the indent is written, which puts the closing tag under its opening
    // tag.
    void Close(std::string_view name) {
        --depth_;
        Indent();
        text_.append("</gost:").append(name).append(">\n");
    }

    // The same three entities that keep typed text from turning into HTML markup keep it from
    // turning into XML markup.
    void Leaf(std::string_view name, std::string_view value) {
        Indent();
        text_.append("<gost:").append(name).append(">").append(HtmlEscaped(value));
        text_.append("</gost:").append(name).append(">\n");
    }

    void FlagLeaf(std::string_view name, bool value) { Leaf(name, value ? "true" : "false"); }

    // The form's one element with attributes, which are in its namespace as well.
    void Open(std::string_view name,
              std::initializer_list<std::pair<std::string_view, std::string_view>> attributes) {
        // Quotes are replaced after HtmlEscaped has run; the other way round, the ampersand of the
        // quote entity would itself be escaped.
        Indent();
        text_.append("<gost:").append(name);
        for (const auto& [attribute, value] : attributes) {
            text_.append(" gost:").append(attribute).append("=\"");
            text_.append(QuotesEscaped(HtmlEscaped(value))).append("\"");
        }
        text_.append(">\n");
        ++depth_;
    }

    // Moves the text out, so the writer is finished after this call.
    std::string Take() { return std::move(text_); }

private:
    void Indent() { text_.append(2 * depth_, ' '); }

    // Needed for attributes only, where a quote would end the value. The search goes on behind the
    // inserted ampersand, and the entity holds no quote, so the loop ends.
    static std::string QuotesEscaped(std::string text) {
        for (std::size_t at = text.find('"'); at != std::string::npos;
             at = text.find('"', at + 1)) {
            text.replace(at, 1, "&quot;");
        }
        return text;
    }

    std::string text_;
    // Starts at 1 because the root element opened by kHead is already around the result: `result`
    // is indented by 2 spaces, `miInfo` by 4, `singleMI` by 6 and its leaves by 8.
    int depth_ = 1;
};

// Splits the mixed list into two groups, each keeping the list's order, and leaves out the wrapper
// of a group with no members. Standard, Instrument, Standard gives one `mieta` with two numbers,
// then one `mis` with one `mi`.
void AppendMeans(Elements& xml, const std::vector<RegistryInstrument>& instruments) {
    xml.Open("means");
    const auto has = [&](RegistryInstrument::Kind kind) {
        return std::ranges::any_of(instruments,
                                   [kind](const RegistryInstrument& i) { return i.kind == kind; });
    };
    if (has(RegistryInstrument::Kind::Standard)) {
        xml.Open("mieta");
        for (const RegistryInstrument& i : instruments) {
            if (i.kind == RegistryInstrument::Kind::Standard) {
                xml.Leaf("number", i.number);
            }
        }
        xml.Close("mieta");
    }
    if (has(RegistryInstrument::Kind::Instrument)) {
        xml.Open("mis");
        for (const RegistryInstrument& i : instruments) {
            if (i.kind == RegistryInstrument::Kind::Instrument) {
                xml.Open("mi");
                xml.Leaf("typeNum", i.number);
                xml.Leaf("manufactureNum", i.serial);
                xml.Close("mi");
            }
        }
        xml.Close("mis");
    }
    xml.Close("means");
}

// One `result` element, in the order the schema's sequence requires.
std::string ResultElement(const RegistryResult& r) {
    Elements xml;
    xml.Open("result");
    xml.Open("miInfo");
    xml.Open("singleMI");
    xml.Leaf("mitypeNumber", r.typeNumber);
    xml.Leaf("manufactureNum", r.serialNumber);
    xml.Leaf("modification", r.modification);
    xml.Close("singleMI");
    xml.Close("miInfo");
    xml.Leaf("signCipher", r.cipher);
    if (r.owner) {
        xml.Leaf("miOwner", *r.owner);
    }
    xml.Leaf("vrfDate", r.verificationDate);
    if (r.validUntil) {
        xml.Leaf("validDate", *r.validUntil);
    }
    xml.Leaf("type", r.kind == VerificationKind::Primary ? "1" : "2");
    // The bench measures the recorder itself; no calibration results are used.
    xml.FlagLeaf("calibration", false);
    // Exactly one of the two outcome elements is written; the fields belonging to the other
    // outcome are not read.
    if (r.passed) {
        xml.Open("applicable");
        xml.Leaf("stickerNum", r.sticker);
        xml.FlagLeaf("signPass", r.signPass);
        xml.FlagLeaf("signMi", r.signMi);
        xml.Close("applicable");
    } else {
        xml.Open("inapplicable");
        xml.Leaf("reasons", r.reasons);
        xml.Close("inapplicable");
    }
    xml.Leaf("docTitle", r.procedure);
    if (r.metrologist) {
        xml.Leaf("metrologist", *r.metrologist);
    }
    AppendMeans(xml, r.instruments);
    xml.Open("conditions");
    xml.Leaf("temperature", r.temperature);
    xml.Leaf("pressure", r.pressure);
    xml.Leaf("hymidity", r.humidity);
    xml.Close("conditions");
    if (r.protocol) {
        xml.Open("protocol", {{"mimetype", "application/pdf"}, {"filename", r.protocol->fileName}});
        // Base64 makes 4 characters of every 3 bytes, so a PDF of 3,000,000 bytes takes about
        // 4,000,000 of the document's limit.
        xml.Leaf("content", Base64(r.protocol->pdf));
        xml.Close("protocol");
    }
    xml.Close("result");
    return xml.Take();
}

}  // namespace

// Fills a document until the next element would pass the limit, then starts another. With a frame
// of 100, a limit of 1000 and elements of 500, 300 and 200, the first two make 900; the third
// would make 1100 and opens a second document. No results give no documents.
std::vector<std::string> UploadDocuments(std::span<const RegistryResult> results,
                                         std::size_t limit) {
    const std::size_t frame = kHead.size() + kTail.size();
    std::vector<std::string> documents;
    std::string body;
    const auto finish = [&] {
        documents.push_back(std::string(kHead) + body + std::string(kTail));
        body.clear();
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::string element = ResultElement(results[i]);
        // An exact fit is allowed. Checking this first guarantees that the element fits into a
        // fresh document after finish(). The throw discards the documents built so far, so the
        // caller gets all of them or none.
        if (frame + element.size() > limit) {
            throw RegistryError("result " + std::to_string(i + 1) + " alone is larger than " +
                                std::to_string(limit) + " bytes");
        }
        if (!body.empty() && frame + body.size() + element.size() > limit) {
            finish();
        }
        body += element;
    }
    // The loop closes a document only when a further element needs room, so the last one is still
    // open here.
    if (!body.empty()) {
        finish();
    }
    return documents;
}

}  // namespace tesmar
