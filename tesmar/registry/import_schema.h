#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// The published import schema, as carried in tesmar/resources/registry and compiled in.
std::string_view ImportSchemaText();

// What is wrong with the document by the import schema, one line per problem with its line
// number; empty when the document is well-formed and valid.
std::vector<std::string> ImportSchemaProblems(std::string_view document);

}  // namespace tesmar
