# The history panel's frame time beside the board's, scene building and painting.
if(TARGET tallyrow_view AND TARGET tallyrow_desktop)
  tallyrow_bench(history_frame_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_frame_bench.cpp
                 DEPS tallyrow_desktop tallyrow_view)
endif()
