# Warning flags, defines and sanitizers, in one place for every target.
add_library(quorvel_flags INTERFACE)
target_compile_options(quorvel_flags INTERFACE -Wall -Wextra -pedantic -Wshadow -Wold-style-cast -Woverloaded-virtual)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_flags INTERFACE -Werror)
endif()
if(QUORVEL_SANITIZE)
  target_compile_options(quorvel_flags INTERFACE -fsanitize=${QUORVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvel_flags INTERFACE -fsanitize=${QUORVEL_SANITIZE})
endif()
# Hardening as Debian builds its packages: checked libc calls where the
# optimiser sees the sizes, stack canaries, relocations read-only from the
# start. The sanitizers bring their own checks.
if(NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
  target_compile_options(quorvel_flags INTERFACE -fstack-protector-strong
                         $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  target_link_options(quorvel_flags INTERFACE -Wl,-z,relro,-z,now)
endif()
if(QUORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVEL_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(QUORVEL_SANITIZE)
    message(FATAL_ERROR "QUORVEL_FUZZ brings its own sanitizers; leave QUORVEL_SANITIZE empty")
  endif()
  # Coverage for the fuzzer in the code under test; each harness links the
  # fuzzer itself.
  target_compile_options(quorvel_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvel_flags INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(quorvel_flags INTERFACE ${CMAKE_SOURCE_DIR})

# The programs' own code converts no 8-bit text to QString unsaid: the data
# is code page 932, and only the codec may turn it into text.
add_library(quorvel_program_flags INTERFACE)
target_link_libraries(quorvel_program_flags INTERFACE quorvel_flags)
target_compile_definitions(quorvel_program_flags INTERFACE QT_NO_CAST_FROM_ASCII)

# A static library of every source in the calling folder, linked with what
# follows the name.
function(quorvel_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC quorvel_flags ${ARGN})
  target_link_libraries(${name} PRIVATE quorvel_program_flags)
endfunction()
