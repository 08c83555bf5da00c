# The daily record of ten years: reading it at start, writing it, and merging two machines' copies.
if(TARGET tallyrow_store)
  tallyrow_bench(record_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/record_bench.cpp
                 DEPS tallyrow_store)
endif()
