# Building the scene: GameView::draw for the board, idle and while blocks glide.
if(TARGET tallyrow_view)
  tallyrow_bench(view_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_bench.cpp DEPS tallyrow_view)
endif()
