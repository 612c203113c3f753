# mold links the test programs several times faster than the system's linker; the build works
# without it.
find_program(BENCH_MOLD mold)
if(BENCH_MOLD)
  add_link_options(-fuse-ld=mold)
endif()
