# The scripted backend, for every build that has tests linking it: the
# normal and Windows builds' unit tests and real-terminal stage, and the
# fuzz build. Under GoogleTest a script that runs out is a test failure.
add_library(scripted_backend STATIC ${CMAKE_CURRENT_LIST_DIR}/scripted_backend.cpp)
target_include_directories(scripted_backend PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(scripted_backend PUBLIC console_pc)
if(TARGET GTest::gtest)
  target_link_libraries(scripted_backend PRIVATE GTest::gtest)
  target_compile_definitions(scripted_backend PRIVATE SCRIPTED_BACKEND_GTEST)
elseif(TARGET gtest)
  target_link_libraries(scripted_backend PRIVATE gtest)
  target_compile_definitions(scripted_backend PRIVATE SCRIPTED_BACKEND_GTEST)
endif()
vorntal_set_options(scripted_backend)
