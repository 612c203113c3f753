# Applied to every target of the project; third-party headers come in as system includes.
add_compile_options(-Wall -Wextra -Wpedantic)
if(BENCH_WERROR)
  add_compile_options(-Werror)
endif()
