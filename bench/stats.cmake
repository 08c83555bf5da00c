# The statistics panel's frame time for a full history, beside the history panel's.
if(TARGET tallyrow_view AND TARGET tallyrow_desktop)
  tallyrow_bench(stats_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/stats_frame_bench.cpp
                 DEPS tallyrow_desktop tallyrow_view)
endif()
