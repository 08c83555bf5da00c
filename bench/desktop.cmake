# The desktop painter: painting a frame (the demo scene and the game's board) at window sizes.
if(TARGET tallyrow_desktop)
  tallyrow_bench(desktop_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_bench.cpp
                 DEPS tallyrow_desktop)
endif()
