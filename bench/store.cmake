# Persistence: writing, saving (with the flush to disk), loading and reading the documents, and
# restoring the game from a full history.
if(TARGET tallyrow_store)
  tallyrow_bench(store_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp DEPS tallyrow_store)
endif()
