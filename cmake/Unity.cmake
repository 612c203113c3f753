# The files of each library and program are compiled together, a batch of up to
# CMAKE_UNITY_BUILD_BATCH_SIZE in one compiler run (a unity build): each file alone parsed the
# same standard, Qt and JSON headers and generated the same templates again. Files compiled
# together share one scope: their file-local names must differ, and a file whose file-scope
# `using namespace` or same-named helper overloads could change what another file's call means
# stays out (SKIP_UNITY_BUILD_INCLUSION beside its library). BENCH_UNITY=OFF compiles every file
# alone, as a check that each stands on its own.
option(BENCH_UNITY "Compile the files of each target together in batches" ON)
if(BENCH_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
