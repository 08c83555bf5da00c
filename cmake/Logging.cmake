# Logging: spdlog and fmt compiled into the program from their headers. The shared libraries put
# about half a megabyte more into every running game's memory, and the game makes a handful of
# calls. Every target of the build uses this one form, so no program mixes the two.
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
if(NOT TARGET tallyrow_logging)
  add_library(tallyrow_logging INTERFACE)
  target_compile_definitions(tallyrow_logging INTERFACE SPDLOG_FMT_EXTERNAL)
  target_link_libraries(tallyrow_logging INTERFACE fmt::fmt-header-only Threads::Threads)
endif()
