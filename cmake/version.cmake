# The version from a debian/changelog entry's first line, in any Debian form
# ([epoch:]X.Y.Z[~rc1][+nmu1][-revision]): FULL gets the whole string,
# UPSTREAM the X.Y.Z that CMake's project version takes. A line of another
# form leaves both empty.
function(vorntal_parse_version line full upstream)
  if(line MATCHES "^vorntal2 \\((([0-9]+:)?([0-9]+\\.[0-9]+\\.[0-9]+)([~+.-][A-Za-z0-9.+~-]*)?)\\) ")
    set(${full} ${CMAKE_MATCH_1} PARENT_SCOPE)
    set(${upstream} ${CMAKE_MATCH_3} PARENT_SCOPE)
  else()
    set(${full} "" PARENT_SCOPE)
    set(${upstream} "" PARENT_SCOPE)
  endif()
endfunction()
