# Warnings and link options shared by every target of the project.
function(vorntal_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
endfunction()

# The programs carry the C++ runtime inside: it starts faster and uses less
# memory than the shared one.
function(vorntal_program target)
  vorntal_set_options(${target})
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
