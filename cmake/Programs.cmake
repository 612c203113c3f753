include(GNUInstallDirs)
find_program(BENCH_HELP2MAN help2man REQUIRED)

# bench_program(<target> <package: programs|emulators> "<what it does, for its man page>")
# Makes an executable one of the bench's programs: its main() answers --help and --version
# through program_info.h (made for it alone), it is installed into bin/ with the package's files,
# and its man page is made from its --help by help2man. A new program needs this one line.
function(bench_program target component summary)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/program_info/${target})
  set(BENCH_PROGRAM ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program_info.h.in ${dir}/program_info.h @ONLY)
  target_include_directories(${target} PRIVATE ${dir})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})

  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
    # The usage texts hold Cyrillic; in its default C locale help2man makes question marks of it.
    COMMAND ${BENCH_HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --name=${summary}
            --output=${page}
            $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/program_info.h.in
    COMMENT "Man page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  set_property(GLOBAL APPEND PROPERTY BENCH_PROGRAMS ${target})
endfunction()
