# Warnings and link options shared by every target of the project.

# A build checked by AddressSanitizer and UndefinedBehaviorSanitizer: every
# target, tests included, and the first report ends the process.
option(VORNTAL_SANITIZE "Build everything with ASan and UBSan" OFF)
if(VORNTAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VORNTAL_SANITIZED)
  # Reports go to files here, since a program under test writes its stderr
  # to a pseudo-terminal; the test run fails when any file appears.
  set(VORNTAL_SANITIZER_LOG_DIR ${CMAKE_BINARY_DIR}/sanitizer-logs)
  file(MAKE_DIRECTORY ${VORNTAL_SANITIZER_LOG_DIR})
endif()

# The fuzz build (clang): libFuzzer's coverage with both sanitizers in
# every library; only the fuzz targets link libFuzzer itself.
option(VORNTAL_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VORNTAL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors in every build folder the Makefile sets up (make
# WERROR=OFF there only shows them); a build configured with cmake alone
# and the Debian package, built with the distribution's own flags, only
# show them.
option(VORNTAL_WERROR "Treat compiler warnings as errors" OFF)

# Built with clang's libc++ instead of libstdc++, as on BSD and macOS.
# GoogleTest is then built here from its sources, since Debian's library
# is compiled against libstdc++.
option(VORNTAL_LIBCXX "Build against libc++ (clang)" OFF)
if(VORNTAL_LIBCXX)
  add_compile_options(-stdlib=libc++)
  add_link_options(-stdlib=libc++)
endif()

function(vorntal_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                         -Wconversion -Wno-sign-conversion)
  if(VORNTAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(type ${target} TYPE)
  if(VORNTAL_SANITIZE AND type STREQUAL "EXECUTABLE")
    # The options are built in: the tests start the programs with an
    # environment of their own, without ASAN_OPTIONS.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/sanitize/sanitizer_defaults.cpp)
    target_compile_definitions(${target} PRIVATE
      SANITIZER_LOG_DIR="${VORNTAL_SANITIZER_LOG_DIR}")
  endif()
endfunction()

# The programs carry the C++ runtime inside: it starts faster and uses less
# memory than the shared one. Not under the sanitizers, whose runtime must
# see every allocation, operator new included, from the shared library; nor
# with libc++, whose systems ship it as the shared system library.
function(vorntal_program target)
  vorntal_set_options(${target})
  if(WIN32)
    # One .exe each, with no DLL of the compiler's beside it.
    target_link_options(${target} PRIVATE -static)
  elseif(NOT VORNTAL_SANITIZE AND NOT VORNTAL_LIBCXX)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
