# cmake -P version_test.cmake: changelog first lines and the versions the
# build takes from them.
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/version.cmake)

set(cases
  "1.0.0|1.0.0|1.0.0"
  "1.0.0-1|1.0.0-1|1.0.0"
  "1.0.0+nmu1|1.0.0+nmu1|1.0.0"
  "1.0.0-1+deb12u1|1.0.0-1+deb12u1|1.0.0"
  "2:1.0.0~rc1-1|2:1.0.0~rc1-1|1.0.0"
  "1.0.0~rc1|1.0.0~rc1|1.0.0"
  "10.20.30.1-0.1|10.20.30.1-0.1|10.20.30"
  "1.0||"
  "1.0.0 garbage||"
  "v1.0.0||")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 version)
  list(LENGTH parts n)
  set(want_full "")
  set(want_upstream "")
  if(n GREATER 1)
    list(GET parts 1 want_full)
    list(GET parts 2 want_upstream)
  endif()
  vorntal_parse_version("vorntal2 (${version}) unstable; urgency=medium" full upstream)
  if(NOT full STREQUAL want_full OR NOT upstream STREQUAL want_upstream)
    message(SEND_ERROR "'${version}': got '${full}' and '${upstream}', "
                       "want '${want_full}' and '${want_upstream}'")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} version form(s) read wrongly")
endif()
message(STATUS "version forms: ok")
