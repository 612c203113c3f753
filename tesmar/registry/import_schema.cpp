/*
 * Validates XML text against the compiled-in import schema with libxml2 and returns the complaints
 * as text. CollectedErrors routes the thread's libxml2 reports through Collect into the result
 * vector, while Owned frees the libxml2 objects. The schema is parsed first, then the document,
 * then the two are matched; if either parse fails, the function returns early with a summary line
 * ahead of the collected details.
 */
#include "tesmar/registry/import_schema.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace tesmar {
namespace {

// unique_ptr skips its deleter for null, so a libxml2 call that returned nothing needs no cleanup
// of its own.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

void Collect(void* problems, const xmlError* error) {
    std::string message = error->message ? error->message : "unknown problem";
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    static_cast<std::vector<std::string>*>(problems)->push_back(
        error->line > 0 ? "line " + std::to_string(error->line) + ": " + message : message);
}

// libxml2 reports through a handler of the calling thread; this one collects while it lives.
// The handler's error argument lost its const in older libxml2, hence the generic lambda.
class CollectedErrors {
public:
    explicit CollectedErrors(std::vector<std::string>& problems) {
        xmlSetStructuredErrorFunc(&problems, [](void* to, auto* error) { Collect(to, error); });
    }
    // Clears the handler rather than restoring an earlier one, so two collectors must not overlap
    // on one thread.
    ~CollectedErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    CollectedErrors(const CollectedErrors&) = delete;
    CollectedErrors& operator=(const CollectedErrors&) = delete;
};

}  // namespace

std::vector<std::string> ImportSchemaProblems(std::string_view document) {
    std::vector<std::string> problems;
    const CollectedErrors collecting(problems);
    const std::string_view schemaText = ImportSchemaText();
    const Owned<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> parser(
        xmlSchemaNewMemParserCtxt(schemaText.data(), static_cast<int>(schemaText.size())));
    const Owned<xmlSchema, xmlSchemaFree> schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
    if (!schema) {
        problems.insert(problems.begin(), "the import schema cannot be read");
        return problems;
    }
    // No network and no entities: the document is ours, but the parser need not trust it.
    const Owned<xmlDoc, xmlFreeDoc> doc(xmlReadMemory(document.data(),
                                                      static_cast<int>(document.size()),
                                                      "upload.xml", "UTF-8", XML_PARSE_NONET));
    if (!doc) {
        problems.insert(problems.begin(), "not well-formed XML");
        return problems;
    }
    const Owned<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> validator(
        xmlSchemaNewValidCtxt(schema.get()));
    // Nonzero means an invalid document or an internal error. The fallback line keeps a failure
    // that reported nothing from looking like a valid document.
    if (!validator || xmlSchemaValidateDoc(validator.get(), doc.get()) != 0) {
        if (problems.empty()) {
            problems.push_back("the document does not match the import schema");
        }
    }
    return problems;
}

}  // namespace tesmar
