# Puzzle core: evaluation, the solver's worst miss and generation, including its slow paths.
if(TARGET tallyrow_core)
  tallyrow_bench(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp DEPS tallyrow_core)
endif()
