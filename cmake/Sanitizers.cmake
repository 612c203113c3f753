# The sanitizer builds compile at -O1 with line tables only: that is all a report needs to name
# the line, -O1 keeps every access the sanitizers check, and -O2 with full debug information
# doubled their build.
if(BENCH_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(BENCH_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT BENCH_SANITIZE STREQUAL "")
  message(FATAL_ERROR "BENCH_SANITIZE must be empty, address or thread")
endif()
if(BENCH_SANITIZE)
  add_compile_options(-O1 -g1)
endif()
