# Puzzle core: evaluation, the solver's worst miss and generation, including its slow paths, each
# beside the literal algorithm it must match.
if(TARGET tallyrow_core_reference)
  tallyrow_bench(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp
                 DEPS tallyrow_core tallyrow_core_reference)
endif()
