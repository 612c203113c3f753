# Writes INPUT's bytes into OUTPUT as the body of ImportSchemaText(), so the program carries the
# schema and needs no file of it at run time.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include \"tesmar/registry/import_schema.h\"\n\n"
  "namespace tesmar {\nnamespace {\nconstexpr unsigned char kSchema[] = {\n${bytes}};\n}\n\n"
  "std::string_view ImportSchemaText() {\n"
  "    return {reinterpret_cast<const char*>(kSchema), sizeof kSchema};\n}\n\n"
  "}  // namespace tesmar\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
