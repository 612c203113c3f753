/*
 * Forwards to the html builder and keeps the numbering: each heading or caption uses the current
 * number and then advances it, while conclusions use none.
 */
#include "tesmar/protocol/protocol_sections.h"

namespace tesmar {

CHtmlText& ProtocolSections::Heading(std::string_view text) {
    return html.AppendHeading(section++, text);
}

CHtmlText& ProtocolSections::Caption(std::string_view unit) {
    return html.AppendTableCaption(table++, "", unit);
}

CHtmlText& ProtocolSections::Conclusion(bool passed) {
    return html.AppendConclusion(passed);
}

CHtmlText& ProtocolSections::NotPerformed() {
    return html.AppendConclusion("Проверка не проводилась", false);
}

}  // namespace tesmar
